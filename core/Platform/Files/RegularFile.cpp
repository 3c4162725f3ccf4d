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

RegularFileOpening refuse(RegularFileOpening why, const QString &path, qint64 maxBytes, int code, QString *error)
{
    if (error) {
        switch (why) {
        case RegularFileOpening::notRegular:
            *error = QStringLiteral("\"%1\" is not a regular file.").arg(path);
            break;
        case RegularFileOpening::tooLarge:
            *error = tooLargeText(path, maxBytes);
            break;
        default:
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, errorText(code));
            break;
        }
    }
    return why;
}

}

RegularFileOpening openRegularFile(const QString &path, QFile &file, qint64 maxBytes, struct stat *status,
                                   QString *error, LinkAtName link)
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
            return refuse(RegularFileOpening::missing, path, maxBytes, code, error);
        // A socket cannot be opened at all; a link that loops is no file to read either.
        if (code == ENXIO || code == ELOOP)
            return refuse(RegularFileOpening::notRegular, path, maxBytes, code, error);
        return refuse(RegularFileOpening::failed, path, maxBytes, code, error);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return refuse(RegularFileOpening::failed, path, maxBytes, errno, error);
    if (!S_ISREG(st.st_mode))
        return refuse(RegularFileOpening::notRegular, path, maxBytes, 0, error);
    if (maxBytes >= 0 && st.st_size > maxBytes)
        return refuse(RegularFileOpening::tooLarge, path, maxBytes, 0, error);
    // Reads from here on may wait for the disk as usual.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(RegularFileOpening::failed, path, maxBytes, EIO, error);
    fd.release(); // the file closes it from now on
    if (status)
        *status = st;
    return RegularFileOpening::opened;
}

RegularFileOpening readOpenedRegularFile(QFile &file, const QString &path, qint64 maxBytes, QByteArray *bytes,
                                         QString *error)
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
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return RegularFileOpening::failed;
    }
    if (maxBytes >= 0 && bytes->size() > maxBytes) {
        bytes->clear();
        return refuse(RegularFileOpening::tooLarge, path, maxBytes, 0, error);
    }
    return RegularFileOpening::opened;
}

RegularFileOpening readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, struct stat *status,
                                   QString *error)
{
    QFile file;
    const RegularFileOpening opened = openRegularFile(path, file, maxBytes, status, error);
    if (opened != RegularFileOpening::opened)
        return opened;
    return readOpenedRegularFile(file, path, maxBytes, bytes, error);
}

QString tooLargeText(const QString &path, qint64 maxBytes)
{
    return QStringLiteral("\"%1\" is larger than %2.").arg(path, formatByteCount(maxBytes));
}

}
