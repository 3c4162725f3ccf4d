#include "CliIO.h"
#include "InterruptWatch.h"
#include "Services/StoreLock.h"
#include "SorvaneCLI.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    // The event loop is not started here: each command runs on the main thread and, where it waits
    // for work elsewhere (the backup engine, a scan), turns a local event loop so that the results
    // delivered to the main thread still arrive.
    QCoreApplication app(argc, argv);
    // A trial of many programs at once, stopped and continued at random, shortens the locks'
    // bounds so that it outlasts them within seconds; they are never made longer this way.
    if (const int boundMs = qEnvironmentVariableIntValue("SORVANE_LOCK_BOUNDS_MS"); boundMs > 0)
        StoreLock::shortenBoundsForTesting(boundMs);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int status = SorvaneCLI::main(arguments);
    CliIO::flush();
    // A command that a signal stopped has kept its record and said so; the signal itself is now
    // passed on, so that a calling script stops as it would for any program it stops.
    if (const int signalNumber = InterruptWatch::signalOfExitStatus(status))
        InterruptWatch::raiseWithDefaultAction(signalNumber);
    return status;
}
