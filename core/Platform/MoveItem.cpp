#include "Platform/MoveItem.h"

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

int renameNoReplace(const char *from, const char *to)
{
#if defined(__linux__)
    return int(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#elif defined(__APPLE__)
    return renamex_np(from, to, RENAME_EXCL);
#else
    errno = ENOSYS;
    return -1;
#endif
}

}

bool somethingExistsAt(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool moveItemWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int rc = renameNoReplace(src.constData(), dst.constData());
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // The file system cannot rename exclusively. A hard link can never replace anything,
        // so files still move safely; a folder cannot be linked, so it is refused.
        struct stat st;
        if (lstat(src.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            rc = link(src.constData(), dst.constData());
            if (rc == 0 && unlink(src.constData()) != 0) {
                const int saved = errno;
                unlink(dst.constData());
                errno = saved;
                rc = -1;
            }
        } else {
            errno = ENOTSUP;
        }
    }
    if (rc == 0)
        return true;
    if (error)
        *error = errorText(errno);
    return false;
}

}
