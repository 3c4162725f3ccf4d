#include "Services/StoreLock.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Folders/CopyLeftovers.h"
#include "Platform/Locks/LockWait.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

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
    , m_longestHoldMs(longestHoldMs)
{
    // Asked often rather than with long sleeps between: the holder is done within moments. The
    // time is that of the holder found, not of the wait: writers queued ahead each take their
    // turn, and a slow machine makes every turn slow, without anybody being stuck.
    std::optional<Platform::LockFile::Holder> holder;
    Platform::LockWait wait(longestHoldMs);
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
            wait.restart();
        }
        if (!wait.pause()) {
            m_state = wait.interrupted() ? State::interrupted : State::busy;
            m_busyLock = QStringLiteral("\"%1\"").arg(filePath + QStringLiteral(".lock"));
            return;
        }
    }
}

void StoreLock::holdFolder(const QString &filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).path());
    const Platform::FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return; // the write that follows fails the same way
    m_folder = std::make_unique<Platform::FolderLock>(fd.get(), m_longestHoldMs);
    if (m_folder->waited() != Platform::FolderLock::Waited::no) {
        // Another kept the folder to itself (tidying it) for too long: it may take a save's
        // temporary file away from under it, so nothing is written.
        m_state = m_folder->waited() == Platform::FolderLock::Waited::interrupted ? State::interrupted : State::busy;
        m_busyLock = QStringLiteral("the lock on the folder \"%1\"").arg(QFile::decodeName(folder));
        m_file.unlock();
        return;
    }
    // Only the program's own temporaries, of their exact form, as regular files: a save of
    // another store, here or in the other program, holds the folder too while its file is named.
    if (m_folder->alone()) {
        Platform::removeSaveLeftovers(fd.get());
        m_folder->share();
    }
}
