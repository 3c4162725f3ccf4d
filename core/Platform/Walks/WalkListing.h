#pragma once

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileIdentity.h"
#include "Platform/Walks/WalkEntry.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace Platform {

// One folder of the backup's walks, opened and listed: what both walks (DeepEnumerator in order,
// ParallelEnumerator spread over threads) know of a folder before they return its entries, so
// that they see the very same entries.
struct WalkListing
{
    FileDescriptor fd; // the folder listed, open while whoever holds the listing needs it
    FileIdentity id;
    QByteArray names; // the entries' names, each ended by a NUL byte
    std::vector<quint32> offsets;
    std::vector<unsigned char> types; // EntryType

    size_t size() const { return offsets.size(); }
    const char *name(size_t i) const { return names.constData() + offsets[i]; }
    EntryType type(size_t i) const { return static_cast<EntryType>(types[i]); }

    // Lists the folder open at `folder` into this, taking the descriptor: hidden entries (names
    // beginning with ".") are left out, each type is the listing's own or, where the listing does
    // not say, the entry's own without following a link. False, with errno set and `folder` left
    // with the caller, when the listing cannot be read to its end: a folder is never walked in part.
    bool read(FileDescriptor &folder, const FileIdentity &identity);

    // Opens and lists the folder `name` inside the folder open at `parentFd` (AT_FDCWD with a
    // full path), never through a link that took its place since it was listed. Gives 0 and
    // the listing, 0 and no listing when the walk keeps out of it on purpose (the excluded
    // folder; a kernel file system such as /proc mounted inside, told apart from its parent's
    // `parentDevice` at the mount), or the error number that keeps the walk out.
    static int enter(int parentFd, const char *name, quint64 parentDevice, const std::optional<FileIdentity> &excluded,
                     std::optional<WalkListing> *listing);

    // The root of a walk, opened following a link there (whoever named it chose where it leads);
    // nothing when it is not a folder that can be listed, or lies on a kernel file system.
    static std::optional<WalkListing> openRoot(const QByteArray &path);

    // The folder `name` inside `parentFd` opened again, as long as it still is the folder that
    // was listed; nothing open otherwise.
    static FileDescriptor reopen(int parentFd, const char *name, const FileIdentity &identity);

    // Whether the entry `name` of the folder open at `folderFd` is a folder, following a link there.
    static bool isFolderFollowingLinks(int folderFd, const char *name);
    // The entry's own size (of a link itself, never of what it points to); nothing when it
    // cannot be read.
    static std::optional<qint64> sizeAt(int folderFd, const char *name);
};

}
