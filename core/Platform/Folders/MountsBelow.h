#pragma once

#include "Platform/Files/FileIdentity.h"
#include "Platform/Mounts/MountTable.h"

#include <QString>

#include <functional>
#include <optional>

struct stat;

namespace Platform {

// Whether an item may leave its place without taking a mount along. A mount travels with the
// folder its mount point lies in: a folder moved to the Trash would carry every mount below it,
// and emptying the Trash the usual way deletes through them what they show — the user's own
// files, from another disk or from a folder shown here a second time. So an item that is a
// mount point, or a folder that holds one, of any file system and wherever that file system is
// shown, stays; and where the mounts below a folder cannot be known, the folder stays too.
//
// Where the system keeps a mount table (Linux), a mount point is known by its place — the file
// system and the path from that file system's root — so a folder holds every mount made on it
// through any other mount of its file system (a bind mount of a folder above it). Elsewhere a
// mount shows as a change of device below the item, found by a bounded walk of the item's
// folders that follows no link; a folder too large or deep for it, or one that cannot be read
// through, is one whose mounts cannot be known.
class MountsBelow
{
public:
    // A mount point found at or below an item.
    struct Held
    {
        QString point; // where this process sees it
        // What the mount shows there, as the table tells: its file system and folder.
        std::optional<MountTable::Place> shows;
        // Where no table tells: the folder shown there.
        FileIdentity id = {};
    };

    // The words for the kept folder a held mount shows, or empty for none (KeptFolders::shownBy):
    // asked through this, the kept folders stand over the mounts and not beside them.
    using ShownKept = std::function<QString(const Held &)>;

    // Why the item `name` of the open folder `folderFd` must stay because of a mount: it is a
    // mount point itself, it is a folder holding one, or it is a folder and the mounts below it
    // cannot be known. Empty when it may go. `item` and `folder` are what fstatat() (never
    // following a link at the name) and fstat() told of them; `path` is where the item was
    // found, to name a mount point below it; `shownKept`, when given, names the kept folder a held
    // mount shows. Anything but a folder holds nothing: it is asked only whether it is a mount
    // point itself — by its device, and where the system tells it, by the mount it lies on (a
    // file mounted over a file of the same file system).
    static QString reasonToKeep(int folderFd, const QString &name, const struct stat &item, const struct stat &folder,
                                const QString &path, const ShownKept &shownKept = {});

    // Whether reasonToKeep() keeps the item `name` of the open folder `folderFd` (at
    // `folderPath`), each looked at here; false for one that is gone.
    static bool keepsItem(int folderFd, const QString &folderPath, const QString &name);

    // For a listing of many items of the open folder `folderFd`: false when no item of it can be
    // kept for a mount — the system's table is known and lists no mount at or below the folder,
    // so none of its items is a mount point or holds one — and reasonToKeep() need not be asked
    // item by item. True where that cannot be told so cheaply (no table on this system).
    static bool mayKeepAnyItem(int folderFd);
};

}
