#include "Platform/FileCopy.h"

#include "Platform/DiskSync.h"
#include "Platform/FileDataCopy.h"
#include "Platform/LinuxCalls.h"
#include "Platform/MoveItem.h"
#include "Platform/StatTimes.h"
#include "Platform/SystemError.h"

#include <QFile>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __APPLE__
#include <sys/attr.h>
#include <sys/clonefile.h>
#endif

namespace Platform {

namespace {

void setError(QString *error, int errorNumber)
{
    if (error)
        *error = errorText(errorNumber);
}

int retryOpenAt(int dirFd, const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::openat(dirFd, path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::atomic<int> injectedStep{-1};
std::atomic<int> injectedErrno{EIO};

// True (with errno set) when a test made this step fail.
bool failsForTesting(WriteStep step)
{
    if (injectedStep.load(std::memory_order_relaxed) != int(step))
        return false;
    errno = injectedErrno.load(std::memory_order_relaxed);
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data += w;
        size -= size_t(w);
    }
    return true;
}

// Where the data goes while it is written: an unnamed file in the target's folder when the file
// system offers one (it gets its name only once it is complete), else the named temporary.
struct Landing
{
    int fd = -1;
    bool anonymous = false;
    QByteArray temporary;    // the named temporary, when one exists on disk
    bool retryNamed = false; // the unnamed file could not be named: write again the other way
};

#if SORVANE_LINUX_CALLS
// Cleared for the rest of the process once an unnamed file could not be given a name (no /proc
// mounted, for one): from then on every copy goes through a named temporary file.
std::atomic<bool> anonymousLandings{true};
#endif

bool openLanding(int dirFd, mode_t mode, Landing *landing, int *failure)
{
#if SORVANE_LINUX_CALLS && defined(O_TMPFILE)
    if (anonymousLandings.load(std::memory_order_relaxed)) {
        landing->fd = retryOpenAt(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (landing->fd >= 0) {
            landing->anonymous = true;
            return true;
        }
        // Anything but "this file system has no unnamed files" is the folder's own failure.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *failure = errno;
            return false;
        }
    }
#endif
    landing->temporary = temporaryName();
    landing->fd = retryOpenAt(dirFd, landing->temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (landing->fd < 0) {
        *failure = errno;
        landing->temporary.clear();
        return false;
    }
    return true;
}

// Gives the finished data its name in the folder. A new file is linked straight into place;
// whatever stands there already is replaced through a named temporary and one rename, which
// replaces a link itself and never writes through it.
bool placeLanding(Landing &landing, int dirFd, const char *name, int *failure,
                  std::optional<QByteArray> *replacedLink)
{
#if SORVANE_LINUX_CALLS
    if (landing.anonymous) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(landing.fd);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, name, AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == ENOENT && ::access(self.constData(), F_OK) != 0) {
            anonymousLandings.store(false, std::memory_order_relaxed);
            *failure = ENOENT;
            landing.retryNamed = true;
            return false;
        }
        if (errno != EEXIST) {
            *failure = errno;
            return false;
        }
        landing.temporary = temporaryName();
        if (::linkat(AT_FDCWD, self.constData(), dirFd, landing.temporary.constData(), AT_SYMLINK_FOLLOW) != 0) {
            *failure = errno;
            landing.temporary.clear();
            return false;
        }
    }
#endif
    std::optional<QByteArray> link = replacedLink ? linkTextAt(dirFd, name) : std::nullopt;
    if (::renameat(dirFd, landing.temporary.constData(), dirFd, name) != 0) {
        *failure = errno;
        return false;
    }
    landing.temporary.clear();
    if (replacedLink)
        *replacedLink = std::move(link);
    return true;
}

#ifdef __APPLE__
// The system shares the blocks of the whole file in one call (holes included); the clone is
// made under a temporary name and then named like any other landing. False: copy the data.
bool cloneIntoLanding(int in, const struct stat &st, int dirFd, Landing *landing)
{
    struct stat folder;
    const dev_t targetDevice = ::fstat(dirFd, &folder) == 0 ? folder.st_dev : dev_t(-1);
    if (st.st_size == 0 || cloneFailedBefore(st.st_dev, targetDevice))
        return false;
    const QByteArray temporary = temporaryName();
    if (::fclonefileat(in, dirFd, temporary.constData(), 0) != 0) {
        if (errno == ENOTSUP || errno == EXDEV)
            rememberCloneFailure(st.st_dev, targetDevice);
        return false;
    }
    // Read-only is enough for setting the mode and the times, also of a file that is read-only.
    landing->fd = retryOpenAt(dirFd, temporary.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (landing->fd < 0) {
        ::unlinkat(dirFd, temporary.constData(), 0);
        return false;
    }
    landing->temporary = temporary;
    return true;
}
#endif

// Ends a landing: closes it (where some file systems report a failed write) and removes a
// named temporary that did not take the name.
bool closeLanding(Landing &landing, int dirFd, bool ok, int *failure)
{
    if (::close(landing.fd) != 0 && ok) {
        ok = false;
        *failure = errno;
    }
    if (!landing.temporary.isEmpty())
        ::unlinkat(dirFd, landing.temporary.constData(), 0);
    return ok;
}

bool copyLinkIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                        const struct stat &st, int *failure)
{
    const std::optional<QByteArray> text = linkTextAt(sourceDirFd, source);
    if (!text) {
        *failure = errno;
        return false;
    }
    const QByteArray temp = temporaryName();
    if (::symlinkat(text->constData(), targetDirFd, temp.constData()) != 0) {
        *failure = errno;
        return false;
    }
    const struct timespec times[2] = {accessTimeOf(st), modificationTimeOf(st)};
    ::utimensat(targetDirFd, temp.constData(), times, AT_SYMLINK_NOFOLLOW); // best effort
    if (::renameat(targetDirFd, temp.constData(), targetDirFd, target) != 0) {
        *failure = errno;
        ::unlinkat(targetDirFd, temp.constData(), 0);
        return false;
    }
    return true;
}

}

QByteArray temporaryName()
{
    return '.' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper() + ".tmp";
}

bool isTemporaryName(const char *name)
{
    // "." + 8-4-4-4-12 upper-case hexadecimal digits + ".tmp": 41 bytes in all.
    static constexpr char kForm[] = ".XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.tmp";
    for (size_t i = 0; i + 1 < sizeof kForm; ++i) {
        const char c = name[i];
        if (kForm[i] != 'X' ? c != kForm[i] : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return name[sizeof kForm - 1] == '\0';
}

std::optional<QByteArray> linkTextAt(int dirFd, const char *name)
{
    QByteArray text(256, Qt::Uninitialized);
    while (true) {
        const ssize_t n = ::readlinkat(dirFd, name, text.data(), size_t(text.size()));
        if (n < 0)
            return std::nullopt;
        if (n < text.size()) {
            text.truncate(n);
            return text;
        }
        text.resize(text.size() * 2); // longer than the room given: again with more
    }
}

std::optional<QByteArray> removeLinkAt(int dirFd, const char *name, int *failure)
{
    int why = 0;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (failure)
            *failure = errno;
        return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) {
        if (failure)
            *failure = EINVAL;
        return std::nullopt;
    }
    // Moved aside first, to a name only this call knows: what is removed is then surely the
    // entry that was looked at, never a file that took the link's place meanwhile.
    const QByteArray aside = temporaryName();
    if (renameWithoutReplacing(dirFd, name, dirFd, aside.constData()) != 0) {
        if (failure)
            *failure = errno;
        return std::nullopt;
    }
    if (::fstatat(dirFd, aside.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        const std::optional<QByteArray> text = linkTextAt(dirFd, aside.constData());
        if (::unlinkat(dirFd, aside.constData(), 0) == 0)
            return text.value_or(QByteArray());
        why = errno;
    } else {
        why = EEXIST;
    }
    // Not a link after all, or it would not go: back where it was.
    renameWithoutReplacing(dirFd, aside.constData(), dirFd, name);
    if (failure)
        *failure = why;
    return std::nullopt;
}

void failWritesForTesting(std::optional<WriteStep> step, int errorNumber)
{
    injectedErrno.store(errorNumber, std::memory_order_relaxed);
    injectedStep.store(step ? int(*step) : -1, std::memory_order_relaxed);
}

bool copyFileReplacing(const QByteArray &source, const QByteArray &target, QString *error, qint64 *copiedBytes)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    const int dirFd = retryOpenAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        setError(error, errno);
        return false;
    }
    const bool ok = copyFileIntoFolder(AT_FDCWD, source.constData(), dirFd, target.constData() + slash + 1, error,
                                       copiedBytes);
    ::close(dirFd);
    return ok;
}

bool copyFileReplacing(const QString &source, const QString &target, QString *error, qint64 *copiedBytes)
{
    return copyFileReplacing(QFile::encodeName(source), QFile::encodeName(target), error, copiedBytes);
}

bool copyFileIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target, QString *error,
                        qint64 *copiedBytes, std::optional<QByteArray> *replacedLink)
{
    if (replacedLink)
        replacedLink->reset();
    int failure = 0;
    // O_NOFOLLOW and O_NONBLOCK: a link is refused (and copied as a link below), and a pipe or
    // device cannot make the open hang; the fstat decides on what was actually opened.
    const int in = retryOpenAt(sourceDirFd, source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (in < 0) {
        failure = errno;
        if (failure == ELOOP && ::fstatat(sourceDirFd, source, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            if (!copyLinkIntoFolder(sourceDirFd, source, targetDirFd, target, st, &failure)) {
                setError(error, failure);
                return false;
            }
            if (copiedBytes)
                *copiedBytes = qint64(st.st_size);
            return true;
        }
        setError(error, failure);
        return false;
    }
    if (::fstat(in, &st) != 0) {
        failure = errno;
        ::close(in);
        setError(error, failure);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        if (error)
            *error = QStringLiteral("Not a regular file");
        return false;
    }

    Landing landing;
    bool cloned = false;
#ifdef __APPLE__
    cloned = cloneIntoLanding(in, st, targetDirFd, &landing);
#endif
    if (!cloned && !openLanding(targetDirFd, 0600, &landing, &failure)) {
        ::close(in);
        setError(error, failure);
        return false;
    }
    struct stat targetFolder;
    const dev_t targetDevice = ::fstat(landing.fd, &targetFolder) == 0 ? targetFolder.st_dev : dev_t(-1);
    bool ok = cloned || copyFileData(in, landing.fd, st, targetDevice);
    if (!ok)
        failure = errno;
    if (ok && ::fchmod(landing.fd, st.st_mode & 07777) != 0 && ::fchmod(landing.fd, st.st_mode & 0777) != 0) {
        ok = false;
        failure = errno;
    }
    if (ok) {
        const struct timespec times[2] = {accessTimeOf(st), modificationTimeOf(st)};
        if (::futimens(landing.fd, times) != 0) {
            ok = false;
            failure = errno;
        }
    }
    ::close(in);
    ok = ok && placeLanding(landing, targetDirFd, target, &failure, replacedLink);
    ok = closeLanding(landing, targetDirFd, ok, &failure);
    if (landing.retryNamed)
        return copyFileIntoFolder(sourceDirFd, source, targetDirFd, target, error, copiedBytes, replacedLink);
    if (!ok) {
        setError(error, failure);
        return false;
    }
    if (copiedBytes)
        *copiedBytes = qint64(st.st_size);
    return true;
}

namespace {

// Only data known to be on the disk may take a name: a write that fell short or a sync that
// failed (a full or failing disk) leaves whatever has the name as it was.
bool fillLanding(const Landing &landing, const QByteArray &bytes, int *failure)
{
    const bool ok = !failsForTesting(WriteStep::Write) && writeAll(landing.fd, bytes.constData(), size_t(bytes.size()))
                    && !failsForTesting(WriteStep::Sync) && syncToDisk(landing.fd) == 0
                    && !failsForTesting(WriteStep::Naming);
    if (!ok)
        *failure = errno;
    return ok;
}

}

bool writeFileInFolder(int dirFd, const char *name, const QByteArray &bytes, QString *error,
                       std::optional<QByteArray> *replacedLink)
{
    if (replacedLink)
        replacedLink->reset();
    int failure = 0;
    Landing landing;
    if (!openLanding(dirFd, 0666, &landing, &failure)) {
        setError(error, failure);
        return false;
    }
    bool ok = fillLanding(landing, bytes, &failure);
    ok = ok && placeLanding(landing, dirFd, name, &failure, replacedLink);
    ok = closeLanding(landing, dirFd, ok, &failure);
    if (landing.retryNamed)
        return writeFileInFolder(dirFd, name, bytes, error, replacedLink);
    if (!ok) {
        setError(error, failure);
        return false;
    }
    syncToDisk(dirFd); // the new name on the disk too; the file itself is already there
    return true;
}

bool writeNewFileInFolder(int dirFd, const char *name, const QByteArray &bytes, QString *error, bool *nameTaken)
{
    if (nameTaken)
        *nameTaken = false;
    int failure = 0;
    Landing landing;
    if (!openLanding(dirFd, 0666, &landing, &failure)) {
        setError(error, failure);
        return false;
    }
    bool ok = fillLanding(landing, bytes, &failure);
#if SORVANE_LINUX_CALLS
    if (ok && landing.anonymous) {
        // A link never replaces what stands at its name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(landing.fd);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, name, AT_SYMLINK_FOLLOW) != 0) {
            failure = errno;
            ok = false;
            if (failure == ENOENT && ::access(self.constData(), F_OK) != 0) {
                anonymousLandings.store(false, std::memory_order_relaxed);
                landing.retryNamed = true;
            }
        }
    } else
#endif
    if (ok) {
        ok = renameWithoutReplacing(dirFd, landing.temporary.constData(), dirFd, name) == 0;
        if (!ok)
            failure = errno;
        if (ok)
            landing.temporary.clear();
    }
    ok = closeLanding(landing, dirFd, ok, &failure);
    if (landing.retryNamed)
        return writeNewFileInFolder(dirFd, name, bytes, error, nameTaken);
    if (!ok) {
        if (nameTaken && failure == EEXIST)
            *nameTaken = true;
        setError(error, failure);
        return false;
    }
    syncToDisk(dirFd);
    return true;
}

bool makePath(const QByteArray &folder, QString *error)
{
    QByteArray path = folder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return true;
    if (::mkdir(path.constData(), 0777) == 0)
        return true;
    int failure = errno;
    if (failure == EEXIST) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return true;
        setError(error, ENOTDIR);
        return false;
    }
    if (failure == ENOENT) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0 && makePath(path.left(slash), error)) {
            if (::mkdir(path.constData(), 0777) == 0)
                return true;
            failure = errno;
            struct stat st;
            if (failure == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                return true;
        } else if (slash > 0) {
            return false; // the parent's failure is already in *error
        }
    }
    setError(error, failure);
    return false;
}

bool makePath(const QString &folder, QString *error) { return makePath(QFile::encodeName(folder), error); }

}
