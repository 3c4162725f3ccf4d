#pragma once

#include "Platform/FileDescriptor.h"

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
    // Holds the folder open at `folderFd` (through a descriptor of its own): to itself when no
    // other holder has it, shared otherwise — waiting, if another has it to itself, until that
    // one shares it or ends.
    explicit FolderLock(int folderFd);
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Whether this holder has the folder to itself, which lasts until share().
    bool alone() const { return m_alone; }
    // Lets others hold the folder too, from now on.
    void share();

private:
    FileDescriptor m_fd;
    bool m_alone = false;
};

}
