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

// One read-change-write takes milliseconds; a lock older than this is held by nobody.
constexpr qint64 kStaleAfterMs = 30 * 1000;
constexpr qint64 kLongestWaitMs = 10 * 1000;

}

StoreLock::StoreLock(const QString &filePath)
    : m_threads(&threadLock())
    , m_file(filePath + QStringLiteral(".lock"), kStaleAfterMs)
{
    // Asked often rather than with long sleeps between: the holder is done within moments.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (m_file.tryLock()) {
        case Platform::LockFile::Attempt::locked:
            m_state = State::locked;
            return;
        case Platform::LockFile::Attempt::notALockFile:
            m_state = State::refused;
            m_refusal = m_file.errorText();
            return;
        case Platform::LockFile::Attempt::failed:
            m_state = State::unavailable;
            return;
        case Platform::LockFile::Attempt::held:
            break;
        }
        if (waited.elapsed() >= kLongestWaitMs) {
            m_state = State::busy;
            return;
        }
        QThread::msleep(2);
    }
}
