#pragma once

// The tool's process from its arguments to its end: what `main` does once the application
// object stands, kept in the library so that a test program can be the tool too.
class ToolProcess
{
public:
    // The command's exit status; a command a signal stopped ends by that signal here.
    static int run(int argc, char **argv);
};
