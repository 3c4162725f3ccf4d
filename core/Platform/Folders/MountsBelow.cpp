/*
 * Decides whether an item may leave its folder without taking a mount along, and gives the reason
 * as the end of a sentence, or empty when it may go. reasonToKeep() first compares the devices of
 * item and folder. Where the system keeps a mount table, it compares mount ids and lists the
 * table's mounts at or below the item's place. Elsewhere it walks the item's folders depth-first,
 * one open descriptor per level, and records every folder whose device differs. Both ways end in
 * heldReason(), where the optional ShownKept callback names a kept folder that a mount shows.
 */
#include "Platform/Folders/MountsBelow.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/FolderStream.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Platform {

namespace {

QString itselfAMountPoint()
{
    return QStringLiteral("it is a mount point: what is mounted there is not part of it.");
}

QString cannotKnow(const QString &why)
{
    return QStringLiteral("it is a folder, and whether a mount lies inside it cannot be known: %1").arg(why);
}

// The reason for the mounts found, naming what the first one that shows a kept folder shows.
QString heldReason(const QList<MountsBelow::Held> &held, const MountsBelow::ShownKept &shownKept)
{
    // No mount found at or below the item, so nothing keeps it.
    if (held.isEmpty())
        return QString();
    // An empty ShownKept is never called; the generic reason follows instead.
    if (shownKept) {
        for (const MountsBelow::Held &mount : held) {
            const QString shown = shownKept(mount);
            if (!shown.isEmpty())
                return QStringLiteral("it holds \"%1\", a mount point where %2").arg(mount.point, shown);
        }
    }
    // No mount shows a kept folder (or none was asked), so the first mount in the list is named.
    return QStringLiteral("it holds \"%1\", a mount point: what is mounted there is not part of it, and emptying "
                          "the Trash would delete it.")
        .arg(held.first().point);
}

#if SORVANE_LINUX_CALLS
// The path this process sees the open folder at, as the kernel tells it of the descriptor.
std::optional<QString> pathOfOpenFolder(int folderFd)
{
    // The kernel shows each open descriptor as a link under /proc/self/fd whose target is the path
    // it was opened at.
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folderFd);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    // readlink() writes no terminator, and a length that fills the buffer may be cut short; a
    // target that is not an absolute path is no place in the tree.
    if (length <= 0 || length >= target.size() || target.at(0) != '/')
        return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
}

QString linuxReason(int folderFd, const QString &name, const MountsBelow::ShownKept &shownKept)
{
    // The empty name asks about the open folder itself, so item and folder are judged the same
    // way.
    const std::optional<MountTable::Status> item = MountTable::statusAt(folderFd, QFile::encodeName(name));
    const std::optional<MountTable::Status> folder = MountTable::statusAt(folderFd, QByteArray());
    if (!item || !folder)
        return cannotKnow(QStringLiteral("the system does not tell which mount it lies on."));
    // The devices already matched in reasonToKeep(), so a different mount here is another mount of
    // the same file system, such as a bind mount.
    if (item->mountId != folder->mountId)
        return itselfAMountPoint();
    const MountTable::Snapshot mounts = MountTable::watched();
    if (!mounts.known)
        return cannotKnow(mounts.whyUnknown);
    const std::optional<QString> seenAt = pathOfOpenFolder(folderFd);
    // The place is looked up by the path as this process sees it together with the item's mount
    // id; without that path there is nothing to look it up by.
    const std::optional<MountTable::Place> place =
        seenAt ? mounts.table->placeOf(joinedPath(*seenAt, name), item->mountId) : std::nullopt;
    if (!place)
        return cannotKnow(QStringLiteral("its place is not in the mount table."));
    QList<MountsBelow::Held> held;
    // Each mount the table lists at or below the place becomes a Held that carries what the mount
    // shows: its file system and root.
    for (const MountTable::Mount &mount : mounts.table->mountedAtOrBelow(*place))
        held.append({mount.point, MountTable::Place{mount.fileSystem, mount.root}});
    return heldReason(held, shownKept);
}
#else
// Deeper than any real tree of folders, and fewer descriptors than a process may hold: the walk
// keeps one open per level.
constexpr int kMostLevelsSearched = 256;
// Entries the walk reads at most before it gives up.
constexpr qint64 kMostEntries = 1'000'000;

// The descriptor stays open so that each subfolder is opened relative to it, never through a path.
struct SearchLevel
{
    FileDescriptor fd;
    QString path;
    std::vector<QByteArray> folders; // still to enter
};

// The subfolders of the folder open at `level`, and the mount points among them.
bool listLevel(SearchLevel &level, dev_t device, QList<MountsBelow::Held> &held, qint64 &entries, QString *why)
{
    FolderStream stream = FolderStream::over(level.fd.get());
    if (!stream.isOpen()) {
        *why = QStringLiteral("\"%1\" cannot be read.").arg(level.path);
        return false;
    }
    FolderStream::Entry entry;
    while (stream.next(entry)) {
        // One counter is shared by every level, so the limit bounds the whole walk: the
        // 1,000,001st entry read anywhere ends it.
        if (++entries > kMostEntries) {
            *why = QStringLiteral("it holds more than %1 items.").arg(kMostEntries);
            return false;
        }
        // A file shows nothing below it, and a link leads nowhere the move takes along.
        if (entry.type != EntryType::folder && entry.type != EntryType::unknown)
            continue;
        // An entry of unknown type is asked directly; not following the name means a link to a
        // folder is not a folder and is skipped.
        struct stat st;
        if (::fstatat(level.fd.get(), entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            *why = QStringLiteral("\"%1\" cannot be looked at.")
                       .arg(joinedPath(level.path, QFile::decodeName(entry.name)));
            return false;
        }
        if (!S_ISDIR(st.st_mode))
            continue;
        // A subfolder on another device is where a mount starts: it is recorded with the identity
        // of the folder shown there and not entered.
        if (st.st_dev != device)
            held.append({joinedPath(level.path, QFile::decodeName(entry.name)), std::nullopt, FileIdentity::of(st)});
        else
            level.folders.emplace_back(entry.name);
    }
    // next() stops both at the end and on a failed read; only the stream's error tells them apart.
    if (stream.error() != 0) {
        *why = QStringLiteral("\"%1\" cannot be read.").arg(level.path);
        return false;
    }
    return true;
}

QString portableReason(int folderFd, const QString &name, const struct stat &item, const QString &path,
                       const MountsBelow::ShownKept &shownKept)
{
    const QByteArray encoded = QFile::encodeName(name);
    std::vector<SearchLevel> levels;
    levels.push_back(
        {FileDescriptor(::openat(folderFd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
         path,
         {}});
    QList<MountsBelow::Held> held;
    qint64 entries = 0;
    QString why;
    // A failed open leaves `why` empty, so the generic text stands in for it.
    if (!levels.back().fd.isOpen() || !listLevel(levels.back(), item.st_dev, held, entries, &why))
        return cannotKnow(why.isEmpty() ? QStringLiteral("it cannot be read.") : why);
    // Depth-first: the deepest level gives up its next name, and a level whose names are used up
    // is dropped, which closes its descriptor.
    while (!levels.empty()) {
        SearchLevel &level = levels.back();
        if (level.folders.empty()) {
            levels.pop_back();
            continue;
        }
        // The name is taken before `inner` is pushed, since pushing may move the levels and leave
        // `level` dangling.
        const QByteArray next = std::move(level.folders.back());
        level.folders.pop_back();
        // Opening one more level at 256 open levels would pass the limit, so the walk stops there.
        if (int(levels.size()) >= kMostLevelsSearched)
            return cannotKnow(QStringLiteral("its folders lie more than %1 levels deep.").arg(kMostLevelsSearched));
        SearchLevel inner{FileDescriptor(::openat(level.fd.get(), next.constData(),
                                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
                          joinedPath(level.path, QFile::decodeName(next)),
                          {}};
        struct stat st;
        // The device is asked again on the opened folder itself, since a mount may have been made
        // there after it was listed.
        if (!inner.fd.isOpen() || ::fstat(inner.fd.get(), &st) != 0)
            return cannotKnow(QStringLiteral("\"%1\" cannot be read.").arg(inner.path));
        // A folder mounted there since it was listed.
        if (st.st_dev != item.st_dev) {
            held.append({inner.path, std::nullopt, FileIdentity::of(st)});
            continue;
        }
        if (!listLevel(inner, item.st_dev, held, entries, &why))
            return cannotKnow(why);
        levels.push_back(std::move(inner));
    }
    return heldReason(held, shownKept);
}
#endif

}

bool MountsBelow::keepsItem(int folderFd, const QString &folderPath, const QString &name)
{
    struct stat item;
    struct stat holder;
    // An item or folder that cannot be looked at counts as gone, not as kept.
    if (::fstat(folderFd, &holder) != 0
        || ::fstatat(folderFd, QFile::encodeName(name).constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return !reasonToKeep(folderFd, name, item, holder, joinedPath(folderPath, name)).isEmpty();
}

bool MountsBelow::mayKeepAnyItem(int folderFd)
{
#if SORVANE_LINUX_CALLS
    const std::optional<MountTable::Status> folder = MountTable::statusAt(folderFd, QByteArray());
    const MountTable::Snapshot mounts = MountTable::watched();
    const std::optional<QString> seenAt = pathOfOpenFolder(folderFd);
    // Any part that cannot be known answers true, so the item-by-item check is still made.
    if (!folder || !mounts.known || !seenAt)
        return true;
    const std::optional<MountTable::Place> place = mounts.table->placeOf(*seenAt, folder->mountId);
    // False only when the folder's place is found and no mount lies at or below it.
    return !place || !mounts.table->mountedAtOrBelow(*place).isEmpty();
#else
    Q_UNUSED(folderFd);
    return true;
#endif
}

QString MountsBelow::reasonToKeep(int folderFd, const QString &name, const struct stat &item, const struct stat &folder,
                                  const QString &path, const MountsBelow::ShownKept &shownKept)
{
    // A device that differs from the folder's means the item is the root of a mount.
    if (item.st_dev != folder.st_dev)
        return itselfAMountPoint();
#if SORVANE_LINUX_CALLS
    // The table names the mount points itself, so the path is not needed to name them.
    Q_UNUSED(path);
    // A file shown over another of the same file system keeps its device: only the mount it lies
    // on tells. Where the system does not tell that, the system itself refuses the move.
    if (!S_ISDIR(item.st_mode))
        return MountTable::isMountPoint(folderFd, QFile::encodeName(name)) ? itselfAMountPoint() : QString();
    return linuxReason(folderFd, name, shownKept);
#else
    // Moves of many files ask nothing more.
    if (!S_ISDIR(item.st_mode))
        return QString();
    return portableReason(folderFd, name, item, path, shownKept);
#endif
}

}
