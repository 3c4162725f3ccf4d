#pragma once

#include "Platform/Files/FileIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>

// The one deep-size walk of the upkeep tools (folder sizes, junk, leftovers, largest files,
// the organiser's bundles, the health score's junk estimate). It is deliberately not the
// backup's walk: that one enters packages and applies its own skip tables.
//
// What every walk here does, in one place:
// - Only regular files count, each with its logical size (st_size), never allocated space.
// - Hidden entries (a name starting with ".") are neither counted nor entered.
// - Packages below the starting folder are not entered: a folder whose name ends in one of
//   packageExtensions() (compared without regard to letter case) counts as one opaque item of
//   0 bytes. The starting folder itself is always entered, package or not, so sizing
//   "Tool.app" gives the size of its contents.
// - Symbolic links are never followed, the starting path included (a link there gives 0):
//   moving a link to the Trash frees nothing of its target, so its target is never counted.
// - What cannot be opened, listed or read is passed over silently; the rest still counts.
// - A mount point below the starting folder — a folder on another mount than the folder
//   holding it, another disk or a bind mount of the same one — is not entered: what is mounted
//   there is not part of the folder, and a folder a bind mount shows again is counted where it
//   lies, so a file is never counted twice through two mounts. A starting folder given by its
//   path is entered, whatever is mounted there; of entries measured together, one where another
//   disk is mounted is entered, one where a bind mount shows a folder of their own disk again
//   is not.
// - Kernel virtual file systems (proc, sysfs, devtmpfs, cgroup, …) are never entered, so
//   sizing "/" does not add the 128 TiB that /proc/kcore claims.
// - Memory does not grow with the size of the tree (an explicit stack of pending folders,
//   no recursion) and the number of open folders is bounded; subfolders are walked in parallel
//   on a small bounded pool where that cannot change the result.
namespace Platform {

class OpenFolder;
struct FolderEntry;

// The package rule: folder name extensions that make a folder an opaque bundle.
const QStringList &packageExtensions();
// True when `name` (a last path component) ends in "." and one of packageExtensions(),
// in any letter case; a name that is only the extension ("app") is no package.
bool isPackageName(QStringView name);
// The same of a name's raw bytes (`len` of them), for the walks that list without making text.
bool isPackageBytes(const char *name, size_t len);
// True for names the upkeep walks treat as hidden.
bool isHiddenName(QStringView name);

namespace DeepSizeWalk {

// Sum of the logical sizes of the regular files below `folder`; 0 when it is missing, not a
// folder, a symbolic link or on a kernel virtual file system.
qint64 totalSize(const QString &folder);

// The totals of several folders, each what totalSize() gives for it, in the order given, except
// that a file with names in several of them counts for the first only, so that the totals add
// up to the whole. They are walked together by one pool, so many small folders cost about what
// one folder holding them all would, not one walk each.
QList<qint64> totalSizes(const QStringList &folders);
// The same for the folders `names` in `parent`, an open folder whose path is `parentPath`: each
// is opened relative to `parent`, never through a symbolic link in its place, so what is sized
// is what lies in the folder that was opened. A name that is not one path component, or is no
// folder, gives 0.
QList<qint64> totalSizes(const OpenFolder &parent, const QString &parentPath, const QStringList &names);
// The size of each of `entries`, as listed from `parent` (whose path is `parentPath`), in their
// order: a folder's total by totalSizes() above, all the folders in one walk; any other entry's
// own size from the listing.
QList<qint64> entrySizes(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries);

// Several entries measured at once, where one file may have names (hard links) in more than
// one of them.
struct Shares
{
    // Each entry's own size: every file below it counted once, whatever else holds it too.
    QList<qint64> sizes;
    // The files met in more than one entry: each one's size and the entries (indexes into
    // `sizes`, ascending) that hold it.
    struct SharedFile
    {
        qint64 size = 0;
        QList<qsizetype> entries;
        FileIdentity identity; // which file it is, so that measurements made apart can tell it
    };
    QList<SharedFile> shared;
    // The other files with several names, each met in one entry only (its other names lie
    // outside the measurement, where another measurement may meet them), with that entry.
    // Only measureEntries() and measureFolders() keep them.
    QList<SharedFile> linkedInOne;

    // Each shared file counted for the first entry that holds it only: sizes that add up to
    // what the entries hold together, every file once.
    QList<qint64> firstHolderSizes() const;
};

// As entrySizes() and totalSizes(), telling each entry's own size, which files they share and
// which other files with several names they hold.
Shares measureEntries(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries);
Shares measureFolders(const QStringList &folders);

struct FileEntry
{
    QString path;
    qint64 size = 0;
};

// The `limit` largest regular files of at least 1 byte below `folder`, largest first. Files
// of equal size stay in walk order (depth first, each folder in its listing order), and of two
// equal files competing for the last place the one met first stays. A file whose path is not
// faithful as text (isFaithfulAsText) is left out. The result does not depend on how the work
// was spread over threads.
QList<FileEntry> largestFiles(const QString &folder, qsizetype limit);

// Whether `path` lies on a kernel virtual file system that no walk enters.
bool isOnVirtualFileSystem(const QString &path);
// The same of a folder already open, for the walks that reach folders by descriptor.
bool isOnVirtualFileSystem(int folderFd);

}

}
