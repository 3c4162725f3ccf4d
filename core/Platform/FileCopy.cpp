#include "Platform/FileCopy.h"

#include "Platform/SystemError.h"

#include <QFile>
#include <QUuid>

#include <atomic>

#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

void setError(QString *error, int errorNumber)
{
    if (error)
        *error = errorText(errorNumber);
}

int retryOpen(const char *path, int flags, mode_t mode = 0, int dirFd = AT_FDCWD)
{
    int fd;
    do {
        fd = ::openat(dirFd, path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Plain loop for file systems where neither a reflink nor copy_file_range works.
bool copyByLoop(int in, int out, off_t from)
{
    if (::lseek(in, from, SEEK_SET) < 0 || ::lseek(out, from, SEEK_SET) < 0)
        return false;
    static constexpr size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    while (true) {
        ssize_t n = ::read(in, buffer.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        const char *p = buffer.get();
        while (n > 0) {
            const ssize_t w = ::write(out, p, size_t(n));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            p += w;
            n -= w;
        }
    }
}

// The pair of devices on which a reflink last failed: asking again for every file of a run
// costs a system call each time for nothing.
thread_local dev_t noCloneFrom = dev_t(-1);
thread_local dev_t noCloneTo = dev_t(-1);

bool copyData(int in, int out, const struct stat &st, dev_t targetDevice)
{
    const qint64 size = qint64(st.st_size);
#ifdef FICLONE
    if (size > 0 && !(noCloneFrom == st.st_dev && noCloneTo == targetDevice)) {
        if (::ioctl(out, FICLONE, in) == 0)
            return true;
        noCloneFrom = st.st_dev;
        noCloneTo = targetDevice;
    }
#endif
    off_t copied = 0;
    while (true) {
        // Ask for the rest of the file in one go; the kernel moves it without a user buffer.
        // The copy holds the file as long as it was when opened.
        if (size > 0 && copied >= size)
            return true;
        const size_t want = size > copied ? size_t(size - copied) : size_t(1) << 30;
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0)
            return true; // end of the source (it may have shrunk meanwhile)
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF
            || errno == ETXTBSY || errno == EPERM)
            return copyByLoop(in, out, copied);
        return false;
    }
}

bool copyLink(int dirFd, const char *source, const QByteArray &temp, const struct stat &st, int *failure)
{
    QByteArray linkTarget(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
    ssize_t n;
    while (true) {
        n = ::readlinkat(dirFd, source, linkTarget.data(), size_t(linkTarget.size()));
        if (n < 0) {
            *failure = errno;
            return false;
        }
        if (n < linkTarget.size())
            break;
        linkTarget.resize(linkTarget.size() * 2); // changed under us: try again with more room
    }
    linkTarget.truncate(n);
    if (::symlink(linkTarget.constData(), temp.constData()) != 0) {
        *failure = errno;
        return false;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, temp.constData(), times, AT_SYMLINK_NOFOLLOW); // best effort
    return true;
}

}

QByteArray temporaryNameFor(const QByteArray &targetFolder)
{
    QByteArray name = targetFolder;
    if (!name.endsWith('/'))
        name += '/';
    name += '.';
    name += QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    name += ".tmp";
    return name;
}

namespace {

// Where the data goes while it is written: an unnamed file in the target's folder when the file
// system offers one (it gets its name only once it is complete), else the named temporary.
struct Landing
{
    int fd = -1;
    bool anonymous = false;
    QByteArray temporary; // the named temporary, when one exists on disk
    bool retryNamed = false; // the unnamed file could not be named: copy again the other way
};

// Cleared for the rest of the process once an unnamed file could not be given a name (no /proc
// mounted, for one): from then on every copy goes through a named temporary file.
std::atomic<bool> anonymousLandings{true};

bool openLanding(const QByteArray &folder, Landing *landing, int *failure)
{
#ifdef O_TMPFILE
    if (anonymousLandings.load(std::memory_order_relaxed)) {
        landing->fd = retryOpen(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (landing->fd >= 0) {
            landing->anonymous = true;
            return true;
        }
        const int why = errno;
        struct stat st;
        // Anything but "this file system has no unnamed files" is the folder's own failure.
        if ((why != EOPNOTSUPP && why != EISDIR && why != EINVAL && why != ENOENT)
            || (why == ENOENT && ::stat(folder.constData(), &st) != 0)) {
            *failure = why;
            return false;
        }
    }
#endif
    landing->temporary = temporaryNameFor(folder);
    landing->fd = retryOpen(landing->temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (landing->fd < 0) {
        *failure = errno;
        landing->temporary.clear();
        return false;
    }
    return true;
}

// Gives the finished data the target's name. A new file is linked straight into place; an
// existing one is replaced through the named temporary and one rename.
bool placeLanding(Landing &landing, const QByteArray &folder, const QByteArray &target, int *failure)
{
    if (landing.anonymous) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(landing.fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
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
        landing.temporary = temporaryNameFor(folder);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, landing.temporary.constData(), AT_SYMLINK_FOLLOW) != 0) {
            *failure = errno;
            landing.temporary.clear();
            return false;
        }
    }
    if (::rename(landing.temporary.constData(), target.constData()) != 0) {
        *failure = errno;
        return false;
    }
    landing.temporary.clear();
    return true;
}

}

bool copyFileReplacing(const QByteArray &source, const QByteArray &target, QString *error, qint64 *copiedBytes)
{
    return copyFileReplacingAt(AT_FDCWD, source.constData(), target, error, copiedBytes);
}

bool copyFileReplacingAt(int sourceDirFd, const char *source, const QByteArray &target, QString *error,
                         qint64 *copiedBytes)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    int failure = 0;

    // O_NOFOLLOW and O_NONBLOCK: a link is refused (and copied as a link below), and a pipe or
    // device cannot make the open hang; the fstat decides on what was actually opened.
    const int in = retryOpen(source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0, sourceDirFd);
    struct stat st;
    if (in < 0) {
        failure = errno;
        if (failure == ELOOP && ::fstatat(sourceDirFd, source, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            const QByteArray temp = temporaryNameFor(folder);
            failure = 0;
            if (!copyLink(sourceDirFd, source, temp, st, &failure) || ::rename(temp.constData(), target.constData()) != 0) {
                if (!failure)
                    failure = errno;
                ::unlink(temp.constData());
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
    if (!openLanding(folder, &landing, &failure)) {
        ::close(in);
        setError(error, failure);
        return false;
    }
    struct stat targetFolder;
    const dev_t targetDevice = ::fstat(landing.fd, &targetFolder) == 0 ? targetFolder.st_dev : dev_t(-1);
    bool ok = copyData(in, landing.fd, st, targetDevice);
    if (!ok)
        failure = errno;
    if (ok && ::fchmod(landing.fd, st.st_mode & 07777) != 0 && ::fchmod(landing.fd, st.st_mode & 0777) != 0) {
        ok = false;
        failure = errno;
    }
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(landing.fd, times) != 0) {
            ok = false;
            failure = errno;
        }
    }
    ::close(in);
    ok = ok && placeLanding(landing, folder, target, &failure);
    // close() is where some file systems (network, full disks) report a failed write; an
    // unnamed landing that never got a name simply disappears here.
    if (::close(landing.fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!landing.temporary.isEmpty())
        ::unlink(landing.temporary.constData());
    if (landing.retryNamed)
        return copyFileReplacingAt(sourceDirFd, source, target, error, copiedBytes);
    if (!ok) {
        setError(error, failure);
        return false;
    }
    if (copiedBytes)
        *copiedBytes = qint64(st.st_size);
    return true;
}

bool copyFileReplacing(const QString &source, const QString &target, QString *error, qint64 *copiedBytes)
{
    return copyFileReplacing(QFile::encodeName(source), QFile::encodeName(target), error, copiedBytes);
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
