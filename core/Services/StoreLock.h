#pragma once

#include "Platform/FolderLock.h"
#include "Platform/LockFile.h"

#include <QMutexLocker>
#include <QString>

#include <memory>

// Holds "<file>.lock" beside one of the stores' files for a read-change-write, so that writers
// in this program and in the other one take turns and none writes back a stale copy over
// another's change. Waits up to ten seconds for another holder; a holder that died leaves a
// lock that is taken over (Platform::LockFile).
//
// It also holds the folder of the stores' files, which the writers of every store share: a
// save killed between naming its temporary file and the rename leaves that file there, and the
// holder that finds nobody else saving in the folder removes such leftovers before it writes.
class StoreLock
{
public:
    enum class State {
        locked,
        // No lock file can be made there (the folder is gone or not writable): the write that
        // follows fails the same way.
        unavailable,
        // Something that is no lock file (a pipe, a link, a device, a large file) stands at the
        // lock's name: it is neither read nor waited on, and refusal() says what it is.
        refused,
        // Another holder kept the lock for the whole wait.
        busy,
    };

    explicit StoreLock(const QString &filePath);
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    State state() const { return m_state; }
    QString refusal() const { return m_refusal; }

private:
    void holdFolder(const QString &filePath);

    QMutexLocker<QMutex> m_threads; // threads of one process share the process id in the lock
    Platform::LockFile m_file;
    std::unique_ptr<Platform::FolderLock> m_folder;
    State m_state = State::busy;
    QString m_refusal;
};
