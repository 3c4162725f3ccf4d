#include "Platform/Files/RegularFile.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

Result<> cannotRead(const QString &path, int code, int number)
{
    return Result<>::failed(number, QStringLiteral("Cannot read \"%1\": %2").arg(path, errorText(code)));
}

Result<> notRegular(const QString &path)
{
    return Result<>::failed(kNotRegularFile, QStringLiteral("\"%1\" is not a regular file.").arg(path));
}

Result<> tooLarge(const QString &path, qint64 maxBytes)
{
    return Result<>::failed(EFBIG, tooLargeText(path, maxBytes));
}

}

Result<> openRegularFile(const QString &path, QFile &file, qint64 maxBytes, struct stat *status, LinkAtName link)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: the open of a named pipe without a writer returns at once instead of waiting
    // for one; for a regular file it changes nothing. A link refused fails with ELOOP.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (link == LinkAtName::refused ? O_NOFOLLOW : 0);
    FileDescriptor fd;
    do {
        fd.reset(::open(name.constData(), flags));
    } while (!fd.isOpen() && errno == EINTR);
    if (!fd.isOpen()) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return cannotRead(path, code, ENOENT);
        // A socket cannot be opened at all; a link that loops is no file to read either.
        if (code == ENXIO || code == ELOOP)
            return notRegular(path);
        return cannotRead(path, code, code);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        const int code = errno;
        return cannotRead(path, code, code);
    }
    if (!S_ISREG(st.st_mode))
        return notRegular(path);
    if (maxBytes >= 0 && st.st_size > maxBytes)
        return tooLarge(path, maxBytes);
    // Reads from here on may wait for the disk as usual.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return cannotRead(path, EIO, EIO);
    fd.release(); // the file closes it from now on
    if (status)
        *status = st;
    return {};
}

Result<> readOpenedRegularFile(QFile &file, const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    if (maxBytes < 0) {
        *bytes = file.readAll();
    } else {
        // Room for what the file holds, not for the bound: a bound is hundreds of megabytes where
        // the file is a few kilobytes, and a buffer the size of the bound, taken at every read,
        // is kept by the bytes returned. One byte past the bound catches a file that grew since
        // fstat().
        const qint64 limit = maxBytes + 1;
        constexpr qint64 kPiece = 64 * 1024;
        bytes->clear();
        bytes->reserve(qsizetype(qMin(limit, qMax<qint64>(file.size() - file.pos(), 0) + 1)));
        while (bytes->size() < limit) {
            const qsizetype before = bytes->size();
            // What fstat() told first, then a piece at a time for a file that grows meanwhile.
            const qint64 room = bytes->capacity() - before;
            const qint64 want = qMin(limit - before, room > 0 ? room : kPiece);
            bytes->resize(before + qsizetype(want));
            const qint64 got = file.read(bytes->data() + before, want);
            bytes->resize(before + qsizetype(qMax<qint64>(got, 0)));
            if (got <= 0)
                break;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        // QFile keeps the system's words but not its number.
        return Result<>::failed(EIO, QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    }
    if (maxBytes >= 0 && bytes->size() > maxBytes) {
        bytes->clear();
        return tooLarge(path, maxBytes);
    }
    return {};
}

Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, struct stat *status)
{
    QFile file;
    if (Result<> opened = openRegularFile(path, file, maxBytes, status); !opened)
        return Result<QByteArray>::failedAs(opened);
    QByteArray bytes;
    if (Result<> read = readOpenedRegularFile(file, path, maxBytes, &bytes); !read)
        return Result<QByteArray>::failedAs(read);
    return bytes;
}

QString tooLargeText(const QString &path, qint64 maxBytes)
{
    return QStringLiteral("\"%1\" is larger than %2.").arg(path, formatByteCount(maxBytes));
}

}
