#include "Platform/Files/MoveItem.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/OpenFolder.h"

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

int callLink(int fromFd, const char *from, int toFd, const char *to)
{
    // Flags 0: a link is linked itself, not followed.
    return SystemCall::link(fromFd, from, toFd, to, 0);
}

// The codes by which a file system or the kernel refuses a hard link as such: FAT and exFAT have
// none, and fs.protected_hardlinks refuses a link to another user's file. The name is not taken
// then, and a claim can still be made on it.
bool linksRefused(int code)
{
    return code == EPERM || code == EMLINK || code == ENOTSUP || code == EOPNOTSUPP || code == ENOSYS;
}

// The name claimed by an empty file that only this call made (O_EXCL never takes an existing
// name, nor follows a link standing there), then the file renamed onto its own claim. The claim
// is checked to be still ours, the same empty file, right before the rename: a claim taken away
// and replaced meanwhile refuses the move, as a name taken before would. A window remains between
// that check and the rename, in which a process allowed to change this folder could put a file of
// its own in the claim's place and have it replaced; no call of the system closes it where
// neither an exclusive rename nor a hard link is to be had.
int renameOntoClaim(int fromFd, const char *from, int toFd, const char *to)
{
    FileDescriptor claim(::openat(toFd, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!claim)
        return -1;
    struct stat claimed;
    const bool known = ::fstat(claim.get(), &claimed) == 0;
    claim.reset();
    const auto stillOurs = [&] {
        struct stat now;
        return known && ::fstatat(toFd, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode)
               && FileIdentity::of(now) == FileIdentity::of(claimed) && now.st_size == 0;
    };
    if (SystemCall::forTesting().claimed)
        SystemCall::forTesting().claimed();
    if (!stillOurs()) {
        errno = EEXIST;
        return -1;
    }
    if (::renameat(fromFd, from, toFd, to) == 0)
        return 0;
    const int saved = errno;
    if (stillOurs())
        ::unlinkat(toFd, to, 0);
    errno = saved;
    return -1;
}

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
    // A hard link never replaces anything.
    if (callLink(fromFd, from, toFd, to) != 0) {
        if (!linksRefused(errno))
            return -1;
        return renameOntoClaim(fromFd, from, toFd, to);
    }
    if (::unlinkat(fromFd, from, 0) != 0) {
        const int saved = errno;
        ::unlinkat(toFd, to, 0);
        errno = saved;
        return -1;
    }
    return 0;
}

Result<> moveAt(int fromFd, const QString &from, int toFd, const QString &to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    return renameWithoutReplacing(fromFd, src.constData(), toFd, dst.constData());
}

}

Result<> renameWithoutReplacing(int fromFd, const char *from, int toFd, const char *to)
{
#if SORVANE_LINUX_CALLS
    const FileSystemCalls &calls = SystemCall::forTesting();
    const int renamed = calls.exclusiveRename ? calls.exclusiveRename(fromFd, from, toFd, to)
                                              : int(::syscall(SYS_renameat2, fromFd, from, toFd, to, RENAME_NOREPLACE));
    if (renamed == 0)
        return {};
    if (const int code = errno; code != EINVAL && code != ENOSYS && code != ENOTSUP)
        return Result<>::failed(code);
#elif defined(__APPLE__)
    const FileSystemCalls &calls = SystemCall::forTesting();
    const int renamed = calls.exclusiveRename ? calls.exclusiveRename(fromFd, from, toFd, to)
                                              : ::renameatx_np(fromFd, from, toFd, to, RENAME_EXCL);
    if (renamed == 0)
        return {};
    if (const int code = errno; code != EINVAL && code != ENOTSUP)
        return Result<>::failed(code);
#endif
    // No exclusive rename here, or not on this file system.
    if (renameByLinking(fromFd, from, toFd, to) != 0)
        return Result<>::failed(errno);
    return {};
}

bool somethingExistsAt(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

Result<> moveItemWithoutReplacing(const QString &from, const QString &to)
{
    return moveAt(AT_FDCWD, from, AT_FDCWD, to);
}

Result<> moveItemWithoutReplacing(const OpenFolder &fromFolder, const QString &fromName, const OpenFolder &toFolder,
                                  const QString &toName)
{
    if (!fromFolder.isOpen() || !toFolder.isOpen())
        return Result<>::failed(EBADF);
    return moveAt(fromFolder.descriptor(), fromName, toFolder.descriptor(), toName);
}

}
