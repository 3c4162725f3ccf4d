#include "Platform/FileCopy.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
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

int retryOpen(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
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

bool copyData(int in, int out, qint64 size)
{
#ifdef FICLONE
    if (size > 0 && ::ioctl(out, FICLONE, in) == 0)
        return true;
#endif
    off_t copied = 0;
    while (true) {
        // Ask for the rest of the file in one go; the kernel moves it without a user buffer.
        const size_t want = size > copied ? size_t(size - copied) : size_t(1) << 30;
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n == 0)
            return true; // end of the source (it may have grown or shrunk meanwhile)
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF
            || errno == ETXTBSY || errno == EPERM)
            return copyByLoop(in, out, copied);
        return false;
    }
}

bool copyLink(const QByteArray &source, const QByteArray &temp, const struct stat &st, int *failure)
{
    QByteArray linkTarget(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
    ssize_t n;
    while (true) {
        n = ::readlink(source.constData(), linkTarget.data(), size_t(linkTarget.size()));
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

QString errorText(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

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

bool copyFileReplacing(const QByteArray &source, const QByteArray &target, QString *error, qint64 *copiedBytes)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    const QByteArray temp = temporaryNameFor(folder);

    struct stat st;
    if (::lstat(source.constData(), &st) != 0) {
        setError(error, errno);
        return false;
    }

    int failure = 0;
    if (S_ISLNK(st.st_mode)) {
        if (!copyLink(source, temp, st, &failure)) {
            ::unlink(temp.constData());
            setError(error, failure);
            return false;
        }
    } else {
        // O_NOFOLLOW and O_NONBLOCK: a link or a pipe swapped in after the lstat cannot make us
        // follow it or hang; the fstat below decides on what was actually opened.
        const int in = retryOpen(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (in < 0) {
            setError(error, errno);
            return false;
        }
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            failure = S_ISREG(st.st_mode) ? errno : EINVAL;
            ::close(in);
            if (error)
                *error = failure == EINVAL ? QStringLiteral("Not a regular file") : errorText(failure);
            return false;
        }
        const int out = retryOpen(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            failure = errno;
            ::close(in);
            setError(error, failure);
            return false;
        }
        bool ok = copyData(in, out, qint64(st.st_size));
        if (!ok)
            failure = errno;
        if (ok && ::fchmod(out, st.st_mode & 07777) != 0 && ::fchmod(out, st.st_mode & 0777) != 0) {
            ok = false;
            failure = errno;
        }
        if (ok) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            if (::futimens(out, times) != 0) {
                ok = false;
                failure = errno;
            }
        }
        // close() is where some file systems (network, full disks) report a failed write.
        if (::close(out) != 0 && ok) {
            ok = false;
            failure = errno;
        }
        ::close(in);
        if (!ok) {
            ::unlink(temp.constData());
            setError(error, failure);
            return false;
        }
    }

    if (::rename(temp.constData(), target.constData()) != 0) {
        failure = errno;
        ::unlink(temp.constData());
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
