#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// A lock file in the form QLockFile writes and reads (process id, program name, host name,
// machine id and boot id, one a line), so that other builds of the programs, which take the
// same lock through QLockFile, take turns with this one. The difference is in how a lock that is
// there already is looked at: it is read only when it is a regular file of a few bytes, opened
// without following a link and without waiting, so a named pipe put at the name (even between
// two looks at it) is refused at once instead of holding the program for ever.
//
// Its maker holds the system's advisory lock on the file from before it writes its words until
// it lets go, which the system lets go with the process however it ends: a lock so held is never
// taken over, however old, stopped or silent its holder. One that nobody holds so is taken over
// as QLockFile takes it: one made on this machine (same host name or machine id) during this
// boot by a process that no longer runs, or that now runs another program under the same id; one
// whose words name nobody yet (its maker was killed before or while writing them) at once. Only
// where nobody can be asked (the file system keeps no advisory locks, or the maker took none) is
// a lock older than the stale time taken over by its age. The removal of such a lock is itself
// done under "<name>.rmlock", after the lock was read again, so that two programs taking over
// the same lock never remove each other's new one.
class LockFile
{
public:
    enum class Attempt {
        locked,
        held,         // a holder that still lives has it (or it cannot be judged)
        notALockFile, // something else stands at the name: errorText() names it
        unreadable,   // a file at the name cannot be read (another user's): errorText() names it
        failed,       // no lock file can be made there: errorText() says why
    };

    // The lock file that a holder made, as seen from outside: two looks that find the same one
    // found one holder that kept the lock all along, two that differ found it taken again.
    struct Holder
    {
        FileIdentity id = {};
        qint64 modifiedNs = 0;
        QByteArray contents;
        bool operator==(const Holder &) const = default;
    };

    // `staleAfterMs`: a lock older than that is taken over when its holder cannot be asked
    // (never when 0).
    LockFile(const QString &path, qint64 staleAfterMs);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // One try, without waiting; a stale lock found is taken over within it.
    Attempt tryLock();
    // Removes the lock file, only while the name still holds the very file this one made.
    void unlock();
    bool isLocked() const { return m_fd.isOpen(); }
    // Whether the name still holds the very file this one made (told by the open file, not by the
    // name's words): false once it was removed, or taken over and made again by another, where
    // that could happen (see above). A holder checks it right before it writes what it guards.
    bool stillHeld() const;
    QString errorText() const { return m_error; }
    // Whose lock the last tryLock() found held; nothing when it could not tell (the lock was
    // being taken over, or kept going away between looks).
    const std::optional<Holder> &holder() const { return m_holder; }

    // What a lock file made now by this process holds.
    static QByteArray contents();

private:
    QString m_path;
    qint64 m_staleAfterMs;
    FileDescriptor m_fd;
    QString m_error;
    std::optional<Holder> m_holder;
};

}
