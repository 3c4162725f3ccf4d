#include "Platform/MoveItem.h"

#include "Platform/LinuxCalls.h"
#include "Platform/OpenFolder.h"
#include "Platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if SORVANE_LINUX_CALLS
#include <sys/syscall.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#endif

namespace Platform {

namespace {

// For systems and file systems without an exclusive rename.
int renameByLinking(int fromFd, const char *from, int toFd, const char *to)
{
    struct stat st;
    if (::fstatat(fromFd, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (S_ISDIR(st.st_mode)) {
        // The empty folder claims the name; whatever takes its place meanwhile (a file, a folder
        // with contents) makes the rename fail instead of being replaced.
        if (::mkdirat(toFd, to, 0700) != 0)
            return -1;
        if (::renameat(fromFd, from, toFd, to) == 0)
            return 0;
        const int saved = errno;
        ::unlinkat(toFd, to, AT_REMOVEDIR);
        errno = saved;
        return -1;
    }
    // A hard link never replaces anything; flags 0: a link is linked itself, not followed.
    if (::linkat(fromFd, from, toFd, to, 0) != 0)
        return -1;
    if (::unlinkat(fromFd, from, 0) != 0) {
        const int saved = errno;
        ::unlinkat(toFd, to, 0);
        errno = saved;
        return -1;
    }
    return 0;
}

bool moveAt(int fromFd, const QString &from, int toFd, const QString &to, QString *error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    const int rc = renameWithoutReplacing(fromFd, src.constData(), toFd, dst.constData());
    if (rc == 0)
        return true;
    if (error)
        *error = errorText(errno);
    return false;
}

}

int renameWithoutReplacing(int fromFd, const char *from, int toFd, const char *to)
{
#if SORVANE_LINUX_CALLS
    if (::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
#elif defined(__APPLE__)
    if (::renameatx_np(fromFd, from, toFd, to, RENAME_EXCL) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOTSUP)
        return -1;
#endif
    // No exclusive rename here, or not on this file system.
    return renameByLinking(fromFd, from, toFd, to);
}

bool somethingExistsAt(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool moveItemWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    return moveAt(AT_FDCWD, from, AT_FDCWD, to, error);
}

bool moveItemWithoutReplacing(const OpenFolder &fromFolder, const QString &fromName, const OpenFolder &toFolder,
                              const QString &toName, QString *error)
{
    if (!fromFolder.isOpen() || !toFolder.isOpen()) {
        if (error)
            *error = errorText(EBADF);
        return false;
    }
    return moveAt(fromFolder.descriptor(), fromName, toFolder.descriptor(), toName, error);
}

}
