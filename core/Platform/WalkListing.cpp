/*
 * Lists one folder's entries for a walk, opens folders relative to their parent's descriptor, and
 * tells folders apart by device and inode. read() fills parallel buffers of packed names, their
 * offsets and their types, and keeps the descriptor and identity only once the listing reached its
 * end; enter() and openRoot() pair an opened folder with such a listing, and reopen() later checks
 * that a name still leads to the folder listed under it.
 */
#include "Platform/WalkListing.h"

#include "Platform/DeepSizeWalk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

WalkEntry::Type typeFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return WalkEntry::Type::Directory;
    if (S_ISREG(mode))
        return WalkEntry::Type::RegularFile;
    if (S_ISLNK(mode))
        return WalkEntry::Type::SymbolicLink;
    return WalkEntry::Type::Other;
}

// A listed folder is opened without following a link that took its place meanwhile.
int openFolderAt(int parentFd, const char *name)
{
    int fd;
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

}

bool WalkListing::read(int folderFd, const FileIdentity &identity)
{
    names.clear();
    offsets.clear();
    types.clear();
    // The listing works on a duplicate because closedir() closes the descriptor it was given,
    // while folderFd must stay open for the *at() calls on the entries.
    const int listFd = ::dup(folderFd);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        const int failure = errno;
        if (listFd >= 0)
            ::close(listFd);
        errno = failure;
        return false;
    }
    const int dfd = ::dirfd(dir);
    while (true) {
        errno = 0;
        const dirent *ent = ::readdir(dir);
        if (!ent) {
            const int failure = errno;
            ::closedir(dir);
            errno = failure;
            // readdir() returns null both at the end and on an error; only a nonzero errno tells
            // them apart, hence its reset before each call.
            if (failure != 0)
                return false;
            // Only a listing read to its end takes the descriptor and identity.
            fd = folderFd;
            id = identity;
            return true;
        }
        const char *n = ent->d_name;
        if (n[0] == '.')
            continue; // hidden, and "." / ".."
        WalkEntry::Type type;
        switch (ent->d_type) {
        case DT_DIR: type = WalkEntry::Type::Directory; break;
        case DT_REG: type = WalkEntry::Type::RegularFile; break;
        case DT_LNK: type = WalkEntry::Type::SymbolicLink; break;
        case DT_UNKNOWN: {
            // Some file systems leave the type out of the listing; ask for this one entry.
            struct stat st;
            type = ::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0 ? typeFromMode(st.st_mode) : WalkEntry::Type::Unknown;
            break;
        }
        default: type = WalkEntry::Type::Other; break;
        }
        // Each name is kept with its terminating NUL, so name i is a C string at its offset: "a"
        // and "bc" give names "a\0bc\0" and offsets 0, 2.
        offsets.push_back(quint32(names.size()));
        names.append(n, qsizetype(std::strlen(n)) + 1);
        types.push_back(static_cast<unsigned char>(type));
    }
}

int WalkListing::enter(int parentFd, const char *name, quint64 parentDevice,
                       const std::optional<FileIdentity> &excluded, std::optional<WalkListing> *listing)
{
    // A return of 0 with no listing means the folder is returned but not entered; a nonzero return
    // is the errno of the failing step.
    listing->reset();
    const int fd = openFolderAt(parentFd, name);
    if (fd < 0)
        return errno;
    const std::optional<FileIdentity> id = identityOf(fd);
    if (!id) {
        const int failure = errno;
        ::close(fd);
        return failure;
    }
    // Kept out of on purpose: not a failure.
    if ((excluded && *id == *excluded)
        || (id->device != parentDevice && DeepSizeWalk::isOnVirtualFileSystem(fd))) {
        ::close(fd);
        // The virtual file system check runs only where the device differs from the parent's, that
        // is, where the walk crosses onto another mount.
        return 0;
    }
    WalkListing entered;
    if (!entered.read(fd, *id)) {
        const int failure = errno;
        ::close(fd);
        return failure;
    }
    *listing = std::move(entered);
    return 0;
}

std::optional<WalkListing> WalkListing::openRoot(const QByteArray &path)
{
    int fd;
    do {
        // Unlike openFolderAt(), the root is opened following links, and is refused outright when
        // it lies on a virtual file system.
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    const std::optional<FileIdentity> id = identityOf(fd);
    WalkListing root;
    if (!id || DeepSizeWalk::isOnVirtualFileSystem(fd) || !root.read(fd, *id)) {
        ::close(fd);
        return std::nullopt;
    }
    return root;
}

int WalkListing::reopen(int parentFd, const char *name, const FileIdentity &identity)
{
    const int fd = openFolderAt(parentFd, name);
    if (fd < 0)
        return -1;
    // An identity that cannot be read counts as a mismatch, since an empty optional never equals a
    // filled one.
    if (identityOf(fd) != std::optional<FileIdentity>(identity)) {
        ::close(fd); // another folder has taken the name meanwhile
        return -1;
    }
    return fd;
}

bool WalkListing::isFolderFollowingLinks(int folderFd, const char *name)
{
    struct stat st;
    // Flags 0 makes fstatat() follow a link, so a link to a folder counts as one.
    return ::fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::optional<qint64> WalkListing::sizeAt(int folderFd, const char *name)
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW gives a link's own size, not its target's.
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return qint64(st.st_size);
}

}
