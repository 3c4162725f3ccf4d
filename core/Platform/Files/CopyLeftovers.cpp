#include "Platform/Files/CopyLeftovers.h"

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

// Lists the folder open at `fd`: removes the leftovers among its entries and gathers its
// subfolders. A folder that cannot be listed to its end keeps what was not reached.
void sweep(Level &level, qint64 &removed)
{
    FolderStream stream = FolderStream::over(level.fd.get());
    FolderStream::Entry entry;
    while (stream.next(entry)) {
        FolderStream::Type type = entry.type;
        if (type == FolderStream::Type::unknown) {
            struct stat st;
            if (::fstatat(level.fd.get(), entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = FolderStream::typeOf(st.st_mode);
        }
        if (type == FolderStream::Type::folder) {
            level.folders.emplace_back(entry.name);
        } else if (type == FolderStream::Type::file && isTemporaryName(entry.name)) {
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
        sweep(level, removed);
    return removed;
}

qint64 removeCopyLeftovers(int parentFd, const char *name)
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
    sweep(levels.back(), removed);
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
        sweep(levels.back(), removed);
    }
    return removed;
}

}
