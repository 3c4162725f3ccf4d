#pragma once

#include <QStringList>

// What one command line asks of a command, read once for every handler. The interactive menu
// makes its own, naming only what differs from a bare command.
struct CommandLine
{
    QStringList arguments = {}; // the words after the command's name
    bool isJSON = false;        // --json: machine-readable output
    bool autoYes = false;       // --yes: no question is asked
    // Run from the interactive menu: Ctrl-C stops the run, not the session.
    bool fromMenu = false;
};
