/*
 * Reads a whole regular file of bounded size through one descriptor: the kind and size are checked
 * with fstat on the open file, then reading goes on until end of file or one byte past the size
 * fstat gave.
 */
#include "Platform/BoundedFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

std::optional<QByteArray> readBoundedRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // Room for one byte more than fstat told: a file that grew since is refused.
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += got;
    }
    ::close(fd);
    // Example: fstat says 10 bytes, so the buffer holds 11; reading all 11 means the file grew
    // since, and nothing is returned.
    if (have > qsizetype(st.st_size))
        return std::nullopt;
    bytes.resize(have);
    return bytes;
}

}
