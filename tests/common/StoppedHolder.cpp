#include "StoppedHolder.h"

#include "Platform/Locks/LockFile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

StoppedHolder::StoppedHolder(Lock lock, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened before the fork: the child then only locks and stops, as a forked child of a
    // program with threads may.
    // A lock file is made and held as its maker makes and holds it: with the advisory lock taken
    // before its words are written.
    const int held = lock == Lock::folder
                         ? ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (held < 0) {
        m_whyNot =
            QStringLiteral("\"%1\" cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        if (held >= 0 && ::flock(held, LOCK_EX) != 0)
            ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    if (held >= 0)
        ::close(held);
    if (lock != Lock::folder)
        m_lockFile = path;
    if (m_pid < 0) {
        m_whyNot = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Stopped means holding: the lock came first.
    int status = 0;
    while (::waitpid(m_pid, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(status)) {
        m_whyNot = QStringLiteral("the holder ended without holding (status %1)").arg(status);
        m_pid = -1;
        return;
    }
    if (lock == Lock::lockFile) {
        // The lock file as the stopped process would have made it: its own process id first.
        QByteArray contents = Platform::LockFile::contents();
        contents = QByteArray::number(m_pid) + contents.mid(contents.indexOf('\n'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) || file.write(contents) != contents.size()) {
            m_whyNot = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
            return;
        }
    }
}

StoppedHolder::~StoppedHolder()
{
    // Let go as a holder that ends lets go: its file goes while it still holds it. Removed after
    // the kill, the name might already hold the lock of a writer that took the dead one over.
    const bool holding = m_pid > 0;
    if (holding && !m_lockFile.isEmpty())
        QFile::remove(m_lockFile);
    kill();
    if (!holding && !m_lockFile.isEmpty())
        QFile::remove(m_lockFile);
}

void StoppedHolder::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}
