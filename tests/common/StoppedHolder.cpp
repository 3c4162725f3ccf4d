#include "StoppedHolder.h"

#include "Platform/Locks/LockFile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    if (held >= 0) {
        ::fstat(held, &m_made);
        ::close(held);
    }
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
        m_contents = contents;
        if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) || file.write(contents) != contents.size()) {
            m_whyNot = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
            return;
        }
    }
}

StoppedHolder::~StoppedHolder()
{
    if (m_lockFile.isEmpty()) {
        kill();
        return;
    }
    // While the holder lives its lock is its own, and the file at the name is the one it made;
    // once it is gone a writer may take the lock over and make its own file there at any moment,
    // which must not be removed from under it.
    const QByteArray name = QFile::encodeName(m_lockFile);
    if (m_pid > 0) {
        ::unlink(name.constData());
        kill();
        return;
    }
    struct stat now;
    if (::lstat(name.constData(), &now) == 0 && now.st_dev == m_made.st_dev && now.st_ino == m_made.st_ino) {
        QFile file(m_lockFile);
        if (file.open(QIODevice::ReadOnly) && file.read(4096) == m_contents)
            ::unlink(name.constData());
    }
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
