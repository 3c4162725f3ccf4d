#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Locks/LockWait.h"

namespace Platform {

// Lets the programs that write into one folder tree know of each other, so that one of them
// tidies the tree only while no other writes there: every holder shares the folder, and one
// has it to itself only when no other holds it at that moment. The lock is the system's
// advisory lock on the folder: the system lets it go with the process, also with one that is
// killed, and only those that ask for it see it. Where the file system keeps no such locks,
// nobody has the folder to itself.
class FolderLock
{
public:
    // How a holder that found the folder taken fared.
    enum class Waited {
        no,          // it holds the folder (or the system keeps no such locks there)
        tooLong,     // another kept it to itself past the bound: that one is stuck
        interrupted, // a signal came while it waited
    };

    // Holds the folder open at `folderFd` (through a descriptor of its own): to itself when no
    // other holder has it, shared otherwise — waiting, if another has it to itself, until that
    // one shares it or ends, at most `longestHoldMs` and never past a signal (LockWait). When
    // the wait ends so, the folder is not held: waited() says why.
    explicit FolderLock(int folderFd, qint64 longestHoldMs = LockWait::kLongestHoldMs);
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Whether this holder has the folder to itself, which lasts until share().
    bool alone() const { return m_alone; }
    Waited waited() const { return m_waited; }
    // Lets others hold the folder too, from now on.
    void share();

private:
    FileDescriptor m_fd;
    bool m_alone = false;
    Waited m_waited = Waited::no;
};

}
