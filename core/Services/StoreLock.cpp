#include "Services/StoreLock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

namespace {

QMutex &threadLock()
{
    static QMutex mutex;
    return mutex;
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
    for (;;) {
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
