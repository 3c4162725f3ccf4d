/*
 * Opens and lists one folder for the backup's walks. openRoot opens a walk's start and enter opens
 * a subfolder; both stay out of kernel virtual file systems, and enter also stays out of the
 * excluded folder by identity. read fills the packed name, offset and type arrays that a listing
 * keeps beside its open descriptor and identity. reopen opens a listed folder again by name, only
 * while its identity matches, and the two fstatat helpers answer per-entry questions relative to
 * an open folder.
 */
#include "Platform/Walks/WalkListing.h"

#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/FolderStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace Platform {

namespace {

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity::of(st);
}

}

bool WalkListing::read(FileDescriptor &folder, const FileIdentity &identity)
{
    names.clear();
    offsets.clear();
    types.clear();
    FolderStream stream = FolderStream::over(folder.get());
    FolderStream::Entry entry;
    while (stream.next(entry)) {
        const char *n = entry.name;
        if (n[0] == '.')
            continue; // hidden
        EntryType type;
        if (entry.type == EntryType::unknown) {
            // Some file systems leave the type out of the listing; ask for this one entry.
            struct stat st;
            type = ::fstatat(stream.descriptor(), n, &st, AT_SYMLINK_NOFOLLOW) == 0 ? FolderStream::typeOf(st.st_mode)
                                                                                    : EntryType::unknown;
        } else {
            type = entry.type;
        }
        // Each offset is where a name starts in `names`, and the NUL appended after it makes
        // name(i) a C string: "ab" then "c" give offsets 0 and 3.
        offsets.push_back(quint32(names.size()));
        names.append(n, qsizetype(std::strlen(n)) + 1);
        types.push_back(static_cast<unsigned char>(type));
    }
    // On a listing error the arrays keep what was read, but fd and id stay untouched and the
    // caller keeps its descriptor.
    if (stream.error() != 0) {
        errno = stream.error();
        return false;
    }
    fd = std::move(folder);
    id = identity;
    return true;
}

int WalkListing::enter(int parentFd, const char *name, quint64 parentDevice,
                       const std::optional<FileIdentity> &excluded, std::optional<WalkListing> *listing)
{
    listing->reset();
    FileDescriptor fd = FolderStream::openFolder(parentFd, name);
    if (!fd.isOpen())
        return errno;
    const std::optional<FileIdentity> id = identityOf(fd.get());
    if (!id)
        return errno;
    // Kept out of on purpose: not a failure.
    if ((excluded && *id == *excluded) || (id->device != parentDevice && DeepSizeWalk::isOnVirtualFileSystem(fd.get())))
        return 0;
    // The listing is built apart and moved into `listing` only when read whole, so a failure
    // leaves `listing` empty.
    WalkListing entered;
    if (!entered.read(fd, *id))
        return errno;
    *listing = std::move(entered);
    return 0;
}

std::optional<WalkListing> WalkListing::openRoot(const QByteArray &path)
{
    FileDescriptor fd;
    do {
        fd.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    } while (!fd.isOpen() && errno == EINTR);
    if (!fd.isOpen())
        return std::nullopt;
    const std::optional<FileIdentity> id = identityOf(fd.get());
    WalkListing root;
    // The root has no parent device to compare with, so it is tested for a virtual file system
    // whatever its device.
    if (!id || DeepSizeWalk::isOnVirtualFileSystem(fd.get()) || !root.read(fd, *id))
        return std::nullopt;
    return root;
}

FileDescriptor WalkListing::reopen(int parentFd, const char *name, const FileIdentity &identity)
{
    FileDescriptor fd = FolderStream::openFolder(parentFd, name);
    if (fd.isOpen() && identityOf(fd.get()) != std::optional<FileIdentity>(identity))
        fd.reset(); // another folder has taken the name meanwhile
    return fd;
}

bool WalkListing::isFolderFollowingLinks(int folderFd, const char *name)
{
    struct stat st;
    // Flags 0 makes fstatat follow a final symbolic link, unlike the listing's own lookups.
    return ::fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::optional<qint64> WalkListing::sizeAt(int folderFd, const char *name)
{
    struct stat st;
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

}
