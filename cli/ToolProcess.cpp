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
    // Bytes the system's text cannot hold come back as other bytes: a folder named in them would
    // be another folder (one named with the replacement character), so such a word is refused.
    QStringList arguments;
    std::optional<QString> lossy;
    for (int i = 0; i < argc; ++i) {
        arguments << QFile::decodeName(argv[i]);
        if (i > 0 && !lossy && QFile::encodeName(arguments.last()) != QByteArray(argv[i]))
            lossy = arguments.last();
    }
    const int status = lossy ? SorvaneCLI::refuse(QStringLiteral("Not UTF-8 text: %1 (a folder whose name is not "
                                                                 "UTF-8 cannot be given to the tool)")
                                                      .arg(CliText::safe(*lossy)))
                             : SorvaneCLI::main(arguments);
    CliIO::flush();
    // A command that a signal stopped has kept its record and said so; the signal itself is now
    // passed on, so that a calling script stops as it would for any program it stops.
    if (const int signalNumber = InterruptWatch::signalOfExitStatus(status))
        InterruptWatch::raiseWithDefaultAction(signalNumber);
    return status;
}
