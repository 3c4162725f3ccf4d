/*
 * Measures how much drive space an earlier copy of a file takes. Folders are opened one name at a
 * time below a duplicated root, and the last folder opened is kept, so files of the same folder
 * reuse one descriptor.
 */
#include "Platform/Files/EarlierCopy.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {

int openFolderAt(int parentFd, const char *name)
{
    int fd;
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}

// If the duplicate fails, m_root stays closed and every lookup gives 0.
EarlierCopy::EarlierCopy(int rootFd) : m_root(rootFd < 0 ? -1 : ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0)) { }

void EarlierCopy::open(const QByteArray &folder)
{
    // The folder is remembered even if opening it fails, so later files there do not retry the
    // walk.
    m_folder = folder;
    m_haveFolder = true;
    m_folderFd.reset();
    if (!m_root)
        return;
    if (folder.isEmpty()) {
        m_folderFd.reset(::fcntl(m_root.get(), F_DUPFD_CLOEXEC, 0));
        return;
    }
    FileDescriptor at;
    int parent = m_root.get();
    for (const QByteArray &name : folder.split('/')) {
        // An empty, "." or ".." part (such as "a//b") leaves m_folderFd closed, so that folder's
        // files give 0.
        if (name.isEmpty() || name == "." || name == "..")
            return;
        at.reset(openFolderAt(parent, name.constData()));
        if (!at)
            return;
        parent = at.get();
    }
    m_folderFd = std::move(at);
}

qint64 EarlierCopy::reusableBytes(const QByteArray &folder, const QByteArray &name)
{
    if (!m_root)
        return 0;
    if (!m_haveFolder || folder != m_folder)
        open(folder);
    if (!m_folderFd)
        return 0;
    struct stat st;
    if (::fstatat(m_folderFd.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
        || st.st_nlink != 1)
        return 0;
    // st_blocks counts 512-byte units: a 10000-byte file with 8 blocks gives min(10000, 4096) =
    // 4096.
    const qint64 allocated = qint64(st.st_blocks) * 512;
    return qMin(qint64(st.st_size), allocated);
}

}
