#include "ToolProcess.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // The event loop is not started here: each command runs on the main thread and, where it waits
    // for work elsewhere (the backup engine, a scan), turns a local event loop so that the results
    // delivered to the main thread still arrive.
    QCoreApplication app(argc, argv);
    return ToolProcess::run(argc, argv);
}
