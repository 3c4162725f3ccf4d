#pragma once

#include "Platform/Walks/EntryType.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Platform {

// One entry met by a deep walk of the backup, as the skip rule and the counting ask about it,
// whichever walk met it: the copy's walk in order (DeepEnumerator) or the estimate's walk spread
// over threads (ParallelEnumerator). Both answer every question the same way, so that the one
// classification gives the same answer on either walk.
class WalkEntry
{
public:
    virtual QString name() const = 0;
    // The name as the file system has it, and the entry's folder relative to the walk's root
    // ("a/b", with no slash at either end; empty for the root's own entries).
    virtual QByteArray nativeName() const = 0;
    virtual QByteArray nativeRelativeFolder() const = 0;
    // The type as the listing gives it; a symbolic link is never resolved here.
    // Unknown: the listing did not say, and the entry could not be examined.
    virtual EntryType type() const = 0;
    // Whether the entry is a folder, following a symbolic link at the end of the path.
    virtual bool isDirectoryFollowingLinks() const = 0;
    // The entry's own size in bytes (of the link itself for a symbolic link); nothing when it
    // cannot be read.
    virtual std::optional<qint64> fileSize() const = 0;
    // For a folder: 0 when the walk can go into it (or keeps out of it on purpose: an excluded
    // folder, a kernel file system), else the error number that keeps it out. 0 for anything else.
    virtual int folderError() = 0;
    // Keeps the walk out of the entry's contents (no effect on anything but a folder).
    virtual void skipDescendants() = 0;

protected:
    WalkEntry() = default;
    ~WalkEntry() = default;
    WalkEntry(const WalkEntry &) = default;
    WalkEntry &operator=(const WalkEntry &) = default;
};

}
