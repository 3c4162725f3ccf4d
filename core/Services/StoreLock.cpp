#include "Services/StoreLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <sys/stat.h>

namespace {

QMutex &threadLock()
{
    static QMutex mutex;
    return mutex;
}

// A lock file holds a process id and two names, a few dozen bytes. Whatever else stands at its
// name is none of ours: QLockFile reads what it finds there to tell whether its holder still
// lives, and would wait on a named pipe for ever, or read a link to /dev/zero until memory runs
// out. Such a thing is left alone and the write goes on without the lock. (It is looked at just
// before QLockFile reads it; one put there in between is not seen.)
bool isNoLockFile(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) || st.st_size > 4096;
}

}

StoreLock::StoreLock(const QString &filePath)
    : m_threads(&threadLock())
    , m_file(filePath + QStringLiteral(".lock"))
{
    // One read-change-write takes milliseconds, so ask often rather than use QLockFile's own
    // waiting, which backs off to long sleeps.
    m_file.setStaleLockTime(30 * 1000);
    QElapsedTimer waited;
    waited.start();
    const QString lockPath = filePath + QStringLiteral(".lock");
    for (;;) {
        if (isNoLockFile(lockPath)) {
            m_state = State::unavailable;
            return;
        }
        if (m_file.tryLock(0)) {
            m_state = State::locked;
            return;
        }
        if (m_file.error() != QLockFile::LockFailedError) {
            m_state = State::unavailable;
            return;
        }
        if (waited.elapsed() >= 10 * 1000) {
            m_state = State::busy;
            return;
        }
        QThread::msleep(2);
    }
}
