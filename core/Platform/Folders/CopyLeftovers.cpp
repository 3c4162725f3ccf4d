#include "Platform/Folders/CopyLeftovers.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/TemporaryName.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/Walks/FolderStream.h"

#include <QByteArray>

#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Every level of the walk holds its folder open; this keeps the descriptors a walk can take
// well below what a process is given, also on systems that give only 256.
constexpr size_t kMostLevels = 100;

struct Level
{
    FileDescriptor fd;
    std::vector<QByteArray> folders; // subfolders still to be walked
};

// The mount the sweep started on: it never leaves it. Another file system mounted inside the
// copy is not the copy; nor is a bind mount, which may show any folder of the user's under the
// copy's names with the copy's own device number — only the mount tells it apart.
bool onGround(const MountTable::Ground &ground, int fd)
{
    return MountTable::groundOf(fd) == ground;
}

// The type of an entry of the folder open at `folderFd`, looked at itself where the listing does
// not tell it; nullopt when it is gone.
std::optional<EntryType> typeOf(int folderFd, const FolderStream::Entry &entry)
{
    if (entry.type != EntryType::unknown)
        return entry.type;
    struct stat st;
    if (::fstatat(folderFd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FolderStream::typeOf(st.st_mode);
}

// Empties the folder open in `level`, which is no one's but the copy's: removes every entry but
// its folders, and gathers those, to be emptied in turn.
void empty(Level &level, qint64 &removed)
{
    FolderStream stream = FolderStream::over(level.fd.get());
    FolderStream::Entry entry;
    while (stream.next(entry)) {
        const std::optional<EntryType> type = typeOf(level.fd.get(), entry);
        if (type == EntryType::folder)
            level.folders.emplace_back(entry.name);
        else if (type && ::unlinkat(level.fd.get(), entry.name, 0) == 0)
            ++removed;
    }
}

// Removes the folder `name` of the folder open at `parentFd` with everything below it, on the
// mount `ground` alone; what lies on another mount stays, and so do the folders that hold it.
qint64 removeFolderOnGround(int parentFd, const char *name, const MountTable::Ground &ground)
{
    qint64 removed = 0;
    FileDescriptor top = FolderStream::openFolder(parentFd, name);
    if (!top.isOpen() || !onGround(ground, top.get()))
        return 0;
    std::vector<Level> levels;
    std::vector<QByteArray> names{QByteArray(name)};
    levels.push_back(Level{std::move(top), {}});
    empty(levels.back(), removed);
    while (!levels.empty()) {
        Level &deepest = levels.back();
        if (deepest.folders.empty() || levels.size() >= kMostLevels) {
            levels.pop_back();
            // Empty now, unless something stayed below it.
            ::unlinkat(levels.empty() ? parentFd : levels.back().fd.get(), names.back().constData(), AT_REMOVEDIR);
            names.pop_back();
            continue;
        }
        QByteArray next = std::move(deepest.folders.back());
        deepest.folders.pop_back();
        FileDescriptor fd = FolderStream::openFolder(deepest.fd.get(), next.constData());
        if (!fd.isOpen() || !onGround(ground, fd.get()))
            continue;
        levels.push_back(Level{std::move(fd), {}});
        names.push_back(std::move(next));
        empty(levels.back(), removed);
    }
    return removed;
}

// Lists the folder open at `fd`: removes the leftovers among its entries and gathers its
// subfolders. Where `ground` is given, the folders a killed copy made under a temporary name go
// too, with all they hold, unless `newFoldersHere` is false: the folder's own folders are then
// never taken for them. A folder that cannot be listed to its end keeps what was not reached.
void sweep(Level &level, qint64 &removed, const MountTable::Ground *ground, bool newFoldersHere = true)
{
    FolderStream stream = FolderStream::over(level.fd.get());
    FolderStream::Entry entry;
    while (stream.next(entry)) {
        const std::optional<EntryType> type = typeOf(level.fd.get(), entry);
        if (type == EntryType::folder) {
            if (ground && newFoldersHere && isTemporaryFolderName(entry.name))
                removed += removeFolderOnGround(level.fd.get(), entry.name, *ground);
            else
                level.folders.emplace_back(entry.name);
        } else if (type == EntryType::file && isTemporaryName(entry.name)) {
            // Looked at once more just before: what stands there now must still be a file.
            struct stat st;
            if (::fstatat(level.fd.get(), entry.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                && ::unlinkat(level.fd.get(), entry.name, 0) == 0)
                ++removed;
        }
    }
}

}

qint64 removeSaveLeftovers(int folderFd)
{
    qint64 removed = 0;
    // Opened anew, to be listed from its start whatever the caller's descriptor has read.
    Level level{FileDescriptor(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), {}};
    if (level.fd.isOpen())
        sweep(level, removed, nullptr);
    return removed;
}

qint64 removeCopyLeftovers(int parentFd, const char *name, QList<QByteArray> *keptNewFolders)
{
    qint64 removed = 0;
    std::vector<Level> levels;
    const std::optional<MountTable::Ground> ground = MountTable::groundOf(parentFd);
    if (!ground)
        return 0;
    FileDescriptor own = FolderStream::openFolder(parentFd, name);
    if (!own.isOpen() || !onGround(*ground, own.get()))
        return 0;
    levels.push_back(Level{std::move(own), {}});
    // Its folders bear the names of the folders they are copies of, whatever those are.
    sweep(levels.back(), removed, &*ground, false);
    for (const QByteArray &folder : levels.back().folders) {
        if (keptNewFolders && isTemporaryFolderName(folder.constData()))
            *keptNewFolders << folder;
    }
    while (!levels.empty()) {
        Level &top = levels.back();
        if (top.folders.empty() || levels.size() >= kMostLevels) {
            levels.pop_back();
            continue;
        }
        const QByteArray name = std::move(top.folders.back());
        top.folders.pop_back();
        // Never through a link that took the listed folder's place.
        FileDescriptor fd = FolderStream::openFolder(top.fd.get(), name.constData());
        if (!fd.isOpen() || !onGround(*ground, fd.get()))
            continue;
        levels.push_back(Level{std::move(fd), {}});
        sweep(levels.back(), removed, &*ground);
    }
    return removed;
}

qint64 removeTemporaryFolder(int parentFd, const char *name)
{
    if (!isTemporaryFolderName(name))
        return 0;
    const std::optional<MountTable::Ground> ground = MountTable::groundOf(parentFd);
    return ground ? removeFolderOnGround(parentFd, name, *ground) : 0;
}

}
