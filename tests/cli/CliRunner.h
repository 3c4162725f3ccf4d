#pragma once

// Runs the built `sorvane` as a user would, with the environment of the test (whose TestHome
// points HOME and the XDG folders at a throw-away folder).

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    QString text() const { return QString::fromUtf8(output); }
};

// The tool as built; a copy beside the test program is taken first, so that a test program copied
// to where another user can run it (the unprivileged run of scripts/test.sh) takes its tool along.
inline QString sorvaneProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/sorvane");
    return QFileInfo(beside).isExecutable() ? beside : QStringLiteral(SORVANE_CLI_PATH);
}

inline CliRun runSorvane(const QStringList &arguments, const QByteArray &input = {},
                         const QString &workingDirectory = {}, int timeoutMs = 60000)
{
    QProcess process;
    process.setProgram(sorvaneProgram());
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start();
    CliRun run;
    if (!process.waitForStarted(10000))
        return run;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}
