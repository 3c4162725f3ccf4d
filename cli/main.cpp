#include "CliIO.h"
#include "SorvaneCLI.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    // The event loop is not started here: each command runs on the main thread and, where it waits
    // for work elsewhere (the backup engine, a scan), turns a local event loop so that the results
    // delivered to the main thread still arrive.
    QCoreApplication app(argc, argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int status = SorvaneCLI::main(arguments);
    CliIO::flush();
    return status;
}
