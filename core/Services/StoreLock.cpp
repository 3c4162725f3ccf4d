#include "Services/StoreLock.h"

#include "Platform/CopyLeftovers.h"
#include "Platform/FileDescriptor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <fcntl.h>

#include <optional>

namespace {

QMutex &threadLock()
{
    static QMutex mutex;
    return mutex;
}

// One read-change-write takes milliseconds; a lock older than this is held by nobody.
constexpr qint64 kStaleAfterMs = 30 * 1000;

}

StoreLock::StoreLock(const QString &filePath, qint64 longestHoldMs)
    : m_threads(&threadLock())
    , m_file(filePath + QStringLiteral(".lock"), kStaleAfterMs)
{
    // Asked often rather than with long sleeps between: the holder is done within moments. The
    // time is that of the holder found, not of the wait: writers queued ahead each take their
    // turn, and a slow machine makes every turn slow, without anybody being stuck.
    std::optional<Platform::LockFile::Holder> holder;
    QElapsedTimer held;
    held.start();
    for (;;) {
        switch (m_file.tryLock()) {
        case Platform::LockFile::Attempt::locked:
            m_state = State::locked;
            holdFolder(filePath);
            return;
        case Platform::LockFile::Attempt::notALockFile:
            m_state = State::refused;
            m_refusal = m_file.errorText();
            holdFolder(filePath);
            return;
        case Platform::LockFile::Attempt::failed:
            m_state = State::unavailable;
            return;
        case Platform::LockFile::Attempt::held:
            break;
        }
        if (const auto &found = m_file.holder(); found && found != holder) {
            holder = found;
            held.restart();
        } else if (held.elapsed() >= longestHoldMs) {
            m_state = State::busy;
            return;
        }
        QThread::msleep(2);
    }
}

void StoreLock::holdFolder(const QString &filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).path());
    const Platform::FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return; // the write that follows fails the same way
    m_folder = std::make_unique<Platform::FolderLock>(fd.get());
    // Only the program's own temporaries, of their exact form, as regular files: a save of
    // another store, here or in the other program, holds the folder too while its file is named.
    if (m_folder->alone()) {
        Platform::removeSaveLeftovers(fd.get());
        m_folder->share();
    }
}
