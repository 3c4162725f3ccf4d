#include "Services/StoreLock.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Folders/CopyLeftovers.h"
#include "Platform/Locks/LockWait.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <fcntl.h>

#include <atomic>
#include <optional>

namespace {

QMutex &threadLock()
{
    static QMutex mutex;
    return mutex;
}

// One read-change-write takes milliseconds; a lock older than this, whose holder cannot be
// asked, is held by nobody.
constexpr qint64 kStaleAfterMs = 30 * 1000;
std::atomic<qint64> g_staleAfterMs{kStaleAfterMs};

}

void StoreLock::shortenBoundsForTesting(qint64 ms)
{
    if (ms <= 0 || ms >= kLongestHoldMs)
        return;
    Platform::LockWait::setForTesting(ms);
    g_staleAfterMs.store(qMin(ms, kStaleAfterMs));
}

StoreLock::StoreLock(const QString &filePath, qint64 longestHoldMs)
    : m_threads(&threadLock())
    , m_lockPath(filePath + QStringLiteral(".lock"))
    , m_file(m_lockPath, g_staleAfterMs.load())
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
        // Neither is waited for: the thing at the name stays until the user moves it.
        case Platform::LockFile::Attempt::notALockFile:
        case Platform::LockFile::Attempt::unreadable:
            m_state = State::refused;
            m_refusal = m_file.errorText();
            return;
        case Platform::LockFile::Attempt::failed:
            m_state = State::unavailable;
            m_refusal = m_file.errorText();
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
            m_busyLock = QStringLiteral("\"%1\"").arg(m_lockPath);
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

QString StoreLock::whyNotHeld(const QString &notDone) const
{
    switch (m_state) {
    case State::locked:
        return QString();
    case State::busy:
        return QStringLiteral("Another program kept %1 for too long; %2.").arg(m_busyLock, notDone);
    case State::interrupted:
        return QStringLiteral("A signal came while waiting for %1; %2.").arg(m_busyLock, notDone);
    case State::unavailable:
        return QStringLiteral("%1; %2.").arg(m_refusal, notDone);
    case State::refused:
        break;
    }
    // Someone else's thing at the lock's name, which only the user can move.
    QString why = m_refusal;
    if (why.endsWith(u'.'))
        why.chop(1);
    return QStringLiteral("The lock cannot be used: %1; %2.").arg(why, notDone);
}

QString StoreLock::lostText(const QString &notDone) const
{
    return QStringLiteral("Another program removed or took \"%1\" meanwhile; %2.").arg(m_lockPath, notDone);
}

std::function<bool()> StoreLock::beforeNaming(bool *lost) const
{
    return [this, lost] {
        *lost = !stillHeld();
        return !*lost;
    };
}

StoreWriteOutcome StoreLock::outcome() const
{
    switch (m_state) {
    case State::locked:
        return StoreWriteOutcome::written;
    case State::busy:
    case State::interrupted:
        return StoreWriteOutcome::lockBusy;
    case State::unavailable: // the write would fail the same way
        return StoreWriteOutcome::failed;
    case State::refused:
        break;
    }
    return StoreWriteOutcome::lockRefused;
}
