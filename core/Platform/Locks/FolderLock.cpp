#include "Platform/Locks/FolderLock.h"

#include "Platform/Locks/AdvisoryLock.h"
#include "Platform/Locks/LockWait.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace Platform {

FolderLock::FolderLock(int folderFd, qint64 longestHoldMs)
{
    // A descriptor opened anew, not a copy: the lock belongs to this holder alone, also against
    // another holder in the same process.
    m_fd.reset(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_fd.isOpen())
        return;
    // Asked for at once, never waited for: a holder that tidies does so only when it is alone.
    m_alone = takeAdvisoryLock(m_fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (m_alone || errno != EWOULDBLOCK)
        return;
    // Another has it to itself, tidying: that takes moments. One that keeps it longer is stuck
    // (a stopped process), and is not waited for past the bound, nor past a signal.
    LockWait wait(longestHoldMs);
    while (takeAdvisoryLock(m_fd.get(), LOCK_SH | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return;
        if (!wait.pause()) {
            m_waited = wait.interrupted() ? Waited::interrupted : Waited::tooLong;
            return;
        }
    }
}

void FolderLock::share()
{
    if (!m_alone)
        return;
    m_alone = false;
    takeAdvisoryLock(m_fd.get(), LOCK_SH);
}

}
