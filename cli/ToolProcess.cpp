#include "ToolProcess.h"

#include "CliIO.h"
#include "CliText.h"
#include "InterruptWatch.h"
#include "SorvaneCLI.h"

#include <QFile>
#include <QStringList>

#include <optional>

int ToolProcess::run(int argc, char **argv)
{
    // A word whose bytes the system's text cannot hold is refused rather than read as another.
    QStringList arguments;
    QString refusal;
    for (int i = 0; i < argc && refusal.isEmpty(); ++i) {
        if (i == 0) // the program's own name, whatever its bytes
            arguments << QFile::decodeName(argv[i]);
        else if (const std::optional<QString> word = CliText::wordAsText(argv[i], &refusal))
            arguments << *word;
    }
    const int status = refusal.isEmpty() ? SorvaneCLI::main(arguments) : SorvaneCLI::refuse(refusal);
    CliIO::flush();
    // A command that a signal stopped has kept its record and said so; the signal itself is now
    // passed on, so that a calling script stops as it would for any program it stops.
    if (const int signalNumber = InterruptWatch::signalOfExitStatus(status))
        InterruptWatch::raiseWithDefaultAction(signalNumber);
    return status;
}
