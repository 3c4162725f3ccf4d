#include "Platform/MoveItem.h"

#include "Platform/OpenFolder.h"
#include "Platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#endif

namespace Platform {

namespace {

int renameNoReplace(int fromFd, const char *from, int toFd, const char *to)
{
#if defined(__linux__)
    return int(syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
#elif defined(__APPLE__)
    return renameatx_np(fromFd, from, toFd, to, RENAME_EXCL);
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool moveAt(int fromFd, const QString &from, int toFd, const QString &to, QString *error)
{
    const int failure = renameWithoutReplacingAt(fromFd, QFile::encodeName(from).constData(), toFd,
                                                 QFile::encodeName(to).constData());
    if (failure == 0)
        return true;
    if (error)
        *error = errorText(failure);
    return false;
}

}

int renameWithoutReplacingAt(int fromFd, const char *src, int toFd, const char *dst)
{
    int rc = renameNoReplace(fromFd, src, toFd, dst);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // The file system cannot rename exclusively. A hard link can never replace anything,
        // so files still move safely; a folder cannot be linked, so it is refused.
        struct stat st;
        if (fstatat(fromFd, src, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
            rc = linkat(fromFd, src, toFd, dst, 0);
            if (rc == 0 && unlinkat(fromFd, src, 0) != 0) {
                const int saved = errno;
                unlinkat(toFd, dst, 0);
                errno = saved;
                rc = -1;
            }
        } else {
            errno = ENOTSUP;
        }
    }
    return rc == 0 ? 0 : errno;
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
