/*
 * Wraps a directory stream over an open folder descriptor and hands out its entries one at a time,
 * skipping "." and "..". A stream comes either from a descriptor it takes over or, through over(),
 * from a close-on-exec duplicate of one the caller keeps. next() fills an Entry whose name points
 * into the stream's own buffer, and the type comes from d_type where the system provides it.
 * error() tells why a listing stopped early or never started.
 */
#include "Platform/Walks/FolderStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace Platform {

FolderStream::FolderStream(FileDescriptor folder)
{
    if (!folder.isOpen()) {
        m_error = EBADF;
        return;
    }
    // On success the stream owns the descriptor. On failure `folder` still holds it and closes it
    // when it goes out of scope.
    m_dir = ::fdopendir(folder.get());
    if (m_dir)
        folder.release(); // closedir() closes it from now on
    else
        m_error = errno;
}

FolderStream FolderStream::over(int folderFd)
{
    // The duplicate shares the original's read position, so reading through it also moves the
    // caller's place in the listing.
    FileDescriptor own(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!own.isOpen()) {
        FolderStream none;
        none.m_error = errno;
        return none;
    }
    return FolderStream(std::move(own));
}

FolderStream::~FolderStream()
{
    if (m_dir)
        ::closedir(m_dir);
}

FolderStream::FolderStream(FolderStream &&other) noexcept
    : m_dir(std::exchange(other.m_dir, nullptr))
    , m_error(std::exchange(other.m_error, 0))
{
}

FolderStream &FolderStream::operator=(FolderStream &&other) noexcept
{
    // Without this check, self-assignment would close the stream and then take back a null
    // pointer.
    if (this != &other) {
        if (m_dir)
            ::closedir(m_dir);
        m_dir = std::exchange(other.m_dir, nullptr);
        m_error = std::exchange(other.m_error, 0);
    }
    return *this;
}

FileDescriptor FolderStream::openFolder(int parentFd, const char *name)
{
    int fd;
    // An interrupted open is retried, so a signal is not mistaken for a folder that cannot be
    // opened.
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

int FolderStream::descriptor() const
{
    return m_dir ? ::dirfd(m_dir) : -1;
}

bool FolderStream::next(Entry &entry)
{
    if (!m_dir)
        return false;
    while (true) {
        // readdir() tells the end of the listing from a failure only by errno.
        errno = 0;
        const dirent *ent = ::readdir(m_dir);
        if (!ent) {
            m_error = errno;
            return false;
        }
        const char *name = ent->d_name;
        // Only the exact names "." and ".." are dropped; ".hidden" still passes.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entry.name = name;
#ifdef DT_UNKNOWN
        switch (ent->d_type) {
        case DT_UNKNOWN:
            entry.type = EntryType::unknown;
            break;
        case DT_REG:
            entry.type = EntryType::file;
            break;
        case DT_DIR:
            entry.type = EntryType::folder;
            break;
        case DT_LNK:
            entry.type = EntryType::link;
            break;
        default:
            entry.type = EntryType::other;
            break;
        }
#else
        // A system whose listings hold no types: every entry is examined by the caller.
        entry.type = EntryType::unknown;
#endif
        return true;
    }
}

EntryType FolderStream::typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryType::file;
    if (S_ISDIR(mode))
        return EntryType::folder;
    if (S_ISLNK(mode))
        return EntryType::link;
    return EntryType::other;
}

}
