#include "SorvaneCLI.h"

#include "CliIO.h"
#include "InterruptWatch.h"
#include "TerminalUI.h"

#include "Platform/SystemFolders.h"

#include <csignal>

namespace {

// A run stopped by a signal leaves the menu only when the tool itself was asked to end (a kill,
// a closed terminal): Ctrl-C stopped the run, not the session.
bool endsTheSession(int status)
{
    const int signalNumber = InterruptWatch::signalOfExitStatus(status);
    return signalNumber == SIGTERM || signalNumber == SIGHUP;
}

}

int SorvaneCLI::runInteractive()
{
    const QStringList options = {
        QStringLiteral("Run backup now"),
        QStringLiteral("Analyse apps"),
        QStringLiteral("Clean junk files"),
        QStringLiteral("Organise Desktop"),
        QStringLiteral("Organise Downloads"),
        QStringLiteral("View status"),
        QStringLiteral("View latest report"),
        QStringLiteral("Configuration"),
        QStringLiteral("Exit"),
    };
    for (;;) {
        const auto choice = TerminalUI::runSingleSelectionMenu(QStringLiteral("Sorvane"), options);
        if (!choice) {
            CliIO::print(QStringLiteral("Exiting."));
            return Success;
        }
        // A command's own status is not the menu's: whatever it reported, the menu goes on,
        // unless a signal asked the tool itself to end.
        int status = Success;
        switch (*choice) {
        case 0:
            status = runBackup(false, true);
            break;
        case 1:
            runApps({}, false);
            break;
        case 2:
            status = runClean({}, false, false, true);
            break;
        case 3:
            status = runOrganise({Platform::homeDirectory() + QStringLiteral("/Desktop")}, false, false, true);
            break;
        case 4:
            status = runOrganise({Platform::homeDirectory() + QStringLiteral("/Downloads")}, false, false, true);
            break;
        case 5:
            printStatus(false);
            break;
        case 6:
            printReport(false);
            break;
        case 7:
            runConfigurationMenu();
            break;
        default:
            CliIO::print(QStringLiteral("Goodbye!"));
            return Success;
        }
        if (endsTheSession(status))
            return status;
        CliIO::write(QStringLiteral("\nPress Enter to return to menu..."));
        CliIO::readLine();
    }
}
