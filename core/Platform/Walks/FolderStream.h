#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Walks/EntryType.h"

#include <dirent.h>
#include <sys/types.h>

namespace Platform {

// The entries of one folder, read one at a time straight from the file system: the one loop
// under every listing and walk of the platform layer (FolderListing, WalkListing, the deep-size
// walk). It works relative to open folders and never follows a symbolic link, neither at the
// folder it opens nor at an entry. Of an entry it gives what the listing itself holds — the
// name and, where the file system records one, the type — so that a walk over many entries
// asks the file system nothing more than it must.
class FolderStream
{
public:
    struct Entry
    {
        const char *name; // valid until the next call to next()
        EntryType type;   // unknown where the file system records nothing
    };

    FolderStream() = default;
    // Reads the folder held open by `folder`, which it takes (and closes, even when it cannot
    // read it). Where a walk keeps one descriptor per folder, for the listing and for what it
    // opens inside.
    explicit FolderStream(FileDescriptor folder);
    // Reads the folder open at `folderFd` through a descriptor of its own: `folderFd` stays open
    // and the caller's. The two share one read position, so a folder lists whole through the
    // first stream over it only.
    static FolderStream over(int folderFd);
    ~FolderStream();
    FolderStream(FolderStream &&other) noexcept;
    FolderStream &operator=(FolderStream &&other) noexcept;
    FolderStream(const FolderStream &) = delete;
    FolderStream &operator=(const FolderStream &) = delete;

    // Opens the folder `name` inside the folder open at `parentFd` (AT_FDCWD with a path) for
    // reading, never through a symbolic link at `name` itself, be it one from the start or one
    // that took a listed folder's place since. Nothing open, with errno set, when it cannot.
    static FileDescriptor openFolder(int parentFd, const char *name);

    bool isOpen() const { return m_dir != nullptr; }
    // The descriptor the entries are read through, for the *at() calls about them and for
    // opening what lies inside; -1 when not open.
    int descriptor() const;
    // Why the folder could not be read (an errno value), whole or to its end; 0 otherwise.
    int error() const { return m_error; }

    // The next entry, "." and ".." left out (hidden names are the caller's to pass over), in
    // the order the file system lists them. False at the end of the listing and when it cannot
    // be read further: error() tells which.
    bool next(Entry &entry);

    // The type a status (of the entry itself, never of a link's target) gives.
    static EntryType typeOf(mode_t mode);

private:
    DIR *m_dir = nullptr;
    int m_error = 0;
};

}
