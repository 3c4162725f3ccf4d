#pragma once

// Runs the built `sorvane` as a user would, with the environment of the test (whose TestHome
// points HOME and the XDG folders at a throw-away folder).

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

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

// Runs `program` (the tool, or a test program that is the tool too) with `arguments`.
inline CliRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                         const QString &workingDirectory = {}, int timeoutMs = 60000)
{
    QProcess process;
    process.setProgram(program);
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

inline CliRun runSorvane(const QStringList &arguments, const QByteArray &input = {},
                         const QString &workingDirectory = {}, int timeoutMs = 60000)
{
    return runProgram(sorvaneProgram(), arguments, input, workingDirectory, timeoutMs);
}

// Where a forked run's standard error goes: with its output, or to the test's own.
enum class ForkedErrors { withOutput, apart };

namespace Forked {

// Starts `program` with `arguments`, standard input from `in` and standard output into `out`
// (standard error too when `errorsToOut`); the child's pid, or -1.
inline pid_t startProgram(const QString &program, const QStringList &arguments, int in, int out, bool errorsToOut)
{
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        if (errorsToOut)
            ::dup2(out, 2);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    return child;
}

// Starts the tool so.
inline pid_t start(const QStringList &arguments, int in, int out, bool errorsToOut)
{
    return startProgram(sorvaneProgram(), arguments, in, out, errorsToOut);
}

// Reads `fd` to its end into `output`, `seen` told after every piece; then closes it.
template <typename Seen>
void readAll(int fd, QByteArray &output, Seen seen)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, n);
        seen();
    }
    ::close(fd);
}

// Waits for the tool started as `child` to end, into `run`.
inline void finish(pid_t child, CliRun &run)
{
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.finished = child > 0;
    run.exitCode = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

// The tool run by fork() and exec() alone, its output read to the end: for a trial that runs in
// a forked child (OwnMounts), where none of Qt's threads came along to run a QProcess. Standard
// input is empty.
inline CliRun runSorvaneForked(const QStringList &arguments, ForkedErrors errors = ForkedErrors::withOutput)
{
    CliRun run;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = Forked::start(arguments, none, out[1], errors == ForkedErrors::withOutput);
    ::close(none);
    ::close(out[1]);
    Forked::readAll(out[0], run.output, [] {});
    Forked::finish(child, run);
    return run;
}

// The tool run from `workingDirectory` with arguments as the bytes a shell passes, which need
// not be text in the system's encoding (QProcess takes text). Standard input is empty.
inline CliRun runSorvaneWithBytes(const QList<QByteArray> &arguments, const QString &workingDirectory)
{
    CliRun run;
    std::vector<QByteArray> texts{QFile::encodeName(sorvaneProgram())};
    texts.insert(texts.end(), arguments.cbegin(), arguments.cend());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return run;
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(none, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        if (::chdir(directory.constData()) == 0)
            ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    ::close(none);
    ::close(out[1]);
    Forked::readAll(out[0], run.output, [] {});
    Forked::finish(child, run);
    return run;
}

// The same as someone at the keyboard would run it: once the tool has asked `question`,
// `meanwhile` runs, then the tool reads `answer`. Its standard error is left apart.
template <typename Meanwhile>
CliRun runSorvaneAnswering(const QStringList &arguments, const QByteArray &question, Meanwhile meanwhile,
                           const QByteArray &answer)
{
    CliRun run;
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return run;
    }
    const pid_t child = Forked::start(arguments, in[0], out[1], false);
    ::close(in[0]);
    ::close(out[1]);
    bool asked = false;
    Forked::readAll(out[0], run.output, [&] {
        if (asked || !run.output.endsWith(question))
            return;
        asked = true;
        meanwhile();
        const ssize_t written = ::write(in[1], answer.constData(), size_t(answer.size()));
        Q_UNUSED(written);
        ::close(in[1]);
    });
    if (!asked)
        ::close(in[1]);
    Forked::finish(child, run);
    return run;
}
