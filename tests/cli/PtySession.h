#pragma once

// Runs the built `sorvane` (or a shell) on a pseudo-terminal, as if a user sat at a real one: the test types
// keys into the terminal, reads what the tool draws, and can look at the terminal's settings
// from the outside (the test keeps its own descriptor of the terminal open for that).

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

class PtySession
{
public:
    ~PtySession()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool start(const QStringList &arguments, const QString &workingDirectory = {})
    {
        return startProgram(QStringLiteral(SORVANE_CLI_PATH), arguments, workingDirectory);
    }

    // Runs another program on the terminal, such as a shell that then starts the tool as a user
    // would, with job control.
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory = {})
    {
        m_program = QFileInfo(program).canonicalFilePath();
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        const char *slaveName = ::ptsname(m_master);
        if (!slaveName)
            return false;
        const QByteArray slavePath(slaveName);
        m_slave = ::open(slavePath.constData(), O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            return false;
        struct winsize size = {};
        size.ws_row = 40;
        size.ws_col = 120;
        ::ioctl(m_slave, TIOCSWINSZ, &size);
        // Show the bytes exactly as the tool writes them (no line-feed translation on output).
        struct termios settings;
        if (::tcgetattr(m_slave, &settings) == 0) {
            settings.c_oflag &= ~tcflag_t(OPOST);
            ::tcsetattr(m_slave, TCSANOW, &settings);
        }

        std::vector<QByteArray> argStorage;
        argStorage.push_back(program.toLocal8Bit());
        for (const QString &a : arguments)
            argStorage.push_back(a.toLocal8Bit());
        const QByteArray directory = workingDirectory.toLocal8Bit();

        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            ::setsid();
            // Opening the terminal after setsid() makes it the child's controlling terminal, so
            // Ctrl-C typed into it raises SIGINT in the child as in a real shell.
            const int tty = ::open(slavePath.constData(), O_RDWR);
            if (tty < 0)
                ::_exit(127);
            ::dup2(tty, 0);
            ::dup2(tty, 1);
            ::dup2(tty, 2);
            if (tty > 2)
                ::close(tty);
            ::close(m_master);
            ::close(m_slave);
            if (!directory.isEmpty() && ::chdir(directory.constData()) != 0)
                ::_exit(127);
            std::vector<char *> argv;
            for (QByteArray &a : argStorage)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return true;
    }

    // Everything the tool has drawn so far.
    const QByteArray &output() const { return m_output; }

    // Reads until `needle` has appeared `count` times in the output, or the time is up.
    bool waitFor(const QByteArray &needle, int count = 1, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_output.count(needle) < count) {
            const int left = timeoutMs - int(timer.elapsed());
            if (left <= 0 || !readSome(left))
                return m_output.count(needle) >= count;
        }
        return true;
    }

    // Reads until the output matches `pattern`, or the time is up; gives the match.
    QRegularExpressionMatch waitForMatch(const QRegularExpression &pattern, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(m_output));
            const int left = timeoutMs - int(timer.elapsed());
            if (match.hasMatch() || left <= 0 || !readSome(left))
                return match;
        }
    }

    void type(const QByteArray &keys)
    {
        [[maybe_unused]] auto n = ::write(m_master, keys.constData(), size_t(keys.size()));
    }

    // The terminal's settings as the tool left them.
    bool localFlags(tcflag_t *flags) const
    {
        struct termios settings;
        if (::tcgetattr(m_slave, &settings) != 0)
            return false;
        *flags = settings.c_lflag;
        return true;
    }

    void sendSignal(int signalNumber) { ::kill(m_pid, signalNumber); }

    // Whether a signal sent to the program still waits to be taken (it is blocked, or the
    // program has not run since); false once its handler has had it, or when the program is gone.
    bool signalPending(int signalNumber) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (m_pid <= 0 || !status.open(QIODevice::ReadOnly))
            return false;
        const quint64 bit = quint64(1) << (signalNumber - 1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
                && (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit))
                return true;
        }
        return false;
    }

    // Whether the program has a handler of its own for the signal now (rather than its default
    // action or ignoring it): from then on the signal reaches the program's code. Not before the
    // program runs: until then the child is a copy of the test, with the test's handlers.
    bool catches(int signalNumber) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (m_pid <= 0 || QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(m_pid)) != m_program
            || !status.open(QIODevice::ReadOnly))
            return false;
        const quint64 bit = quint64(1) << (signalNumber - 1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return line.mid(7).trimmed().toULongLong(nullptr, 16) & bit;
        }
        return false;
    }

    // The program's state as the system shows it: 'T' stopped, 'Z' ended but not yet waited
    // for, 'R' or 'S' running or waiting; 0 once it is gone.
    char state() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (m_pid <= 0 || !stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last ")".
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
    }

    // Waits for the tool to end, collecting what it still prints. Returns false on time-out.
    bool waitForExit(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                m_status = status;
                while (readSome(50)) {
                }
                return true;
            }
            readSome(20);
        }
        return false;
    }

    bool exitedNormally() const { return WIFEXITED(m_status); }
    int exitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
    int terminatingSignal() const { return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }

private:
    bool readSome(int timeoutMs)
    {
        struct pollfd pfd = {m_master, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_output.append(buffer, n);
        return true;
    }

    int m_master = -1;
    int m_slave = -1;
    pid_t m_pid = -1;
    QString m_program; // its canonical path
    int m_status = 0;
    QByteArray m_output;
};
