#pragma once

#include "Platform/Locks/FolderLock.h"
#include "Platform/Locks/LockFile.h"
#include "Platform/Locks/LockWait.h"
#include "Services/StoreWriteOutcome.h"

#include <QMutexLocker>
#include <QString>

#include <functional>

#include <memory>

// Holds "<file>.lock" beside one of the stores' files for a read-change-write, so that writers
// in this program and in the other one take turns and none writes back a stale copy over
// another's change. Waits as long as the lock changes hands, however many writers are queued
// ahead, and gives up only on one holder that keeps it for ten seconds (Platform::LockWait):
// such a holder is stuck. A signal that comes meanwhile ends the wait at once.
// A holder that died leaves a lock that is taken over (Platform::LockFile); one that lives keeps
// it, however long. Nothing is written unless the lock is held: a writer checks stillHeld()
// right before its file takes the name.
//
// It also holds the folder of the stores' files, which the writers of every store share: a
// save killed between naming its temporary file and the rename leaves that file there, and the
// holder that finds nobody else saving in the folder removes such leftovers before it writes.
class StoreLock
{
public:
    enum class State {
        locked,
        // No lock file can be made there (the folder is gone or not writable, the disk is
        // full): refusal() says why, naming the file.
        unavailable,
        // Something that is no lock file (a pipe, a link, a device, a large file) stands at the
        // lock's name, or a lock file that cannot be read (another user's): it is neither read
        // nor waited on, and refusal() says what it is.
        refused,
        // One other holder kept the lock (the file's, or the folder's to itself) for the longest
        // hold and more: busyLock() names it.
        busy,
        // A signal came while waiting for the lock: busyLock() names it.
        interrupted,
    };

    static constexpr qint64 kLongestHoldMs = Platform::LockWait::kLongestHoldMs;

    explicit StoreLock(const QString &filePath, qint64 longestHoldMs = kLongestHoldMs);
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // Every lock's wait bound and stale age are `ms` from now on, for a trial of many programs
    // at once that must outlast them within seconds. Only ever shorter than the usual ones.
    static void shortenBoundsForTesting(qint64 ms);

    State state() const { return m_state; }
    QString refusal() const { return m_refusal; }
    // Whether the lock is still this holder's: its file is still the one at the name. False when
    // it was never had, or was removed or taken over meanwhile.
    bool stillHeld() const { return m_state == State::locked && m_file.stillHeld(); }
    // Why a write cannot go ahead, as one sentence ending in `notDone` ("nothing was changed"):
    // empty when the lock is held. What became of the write, for a caller that keeps it.
    QString whyNotHeld(const QString &notDone) const;
    StoreWriteOutcome outcome() const;
    // The sentence for a holder whose lock was taken from it before it wrote.
    QString lostText(const QString &notDone) const;
    // What a save under the lock asks right before its file takes the name (saveAtomically's
    // `mayName`): whether the lock is still this holder's; `*lost` is set when not, so that the
    // caller tells lostText() rather than the save's own failure.
    std::function<bool()> beforeNaming(bool *lost) const;
    // When busy or interrupted, the lock waited for, as a sentence names it: "<file>.lock" in
    // quotes, or the lock on the folder.
    QString busyLock() const { return m_busyLock; }

private:
    void holdFolder(const QString &filePath);

    QMutexLocker<QMutex> m_threads; // threads of one process share the process id in the lock
    QString m_lockPath;
    Platform::LockFile m_file;
    std::unique_ptr<Platform::FolderLock> m_folder;
    qint64 m_longestHoldMs;
    State m_state = State::busy;
    QString m_refusal;
    QString m_busyLock;
};
