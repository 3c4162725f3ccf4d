/*
 * Asks the file system holding a path for its block counts via statvfs and turns them into bytes;
 * an empty path or a failed call gives nothing, and interrupted calls are retried.
 */
#include "Platform/DiskSpace.h"

#include <QFile>

#include <cerrno>
#include <sys/statvfs.h>

namespace Platform {

namespace {
bool queryFileSystem(const QString &path, struct statvfs *out)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    int rc;
    do {
        rc = ::statvfs(native.constData(), out);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}
}

std::optional<qint64> freeBytes(const QString &path)
{
    struct statvfs fs;
    if (!queryFileSystem(path, &fs))
        return std::nullopt;
    // Widened to qint64 before multiplying: 1000 available blocks of 4096 bytes gives 4096000.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

std::optional<qint64> totalBytes(const QString &path)
{
    struct statvfs fs;
    if (!queryFileSystem(path, &fs))
        return std::nullopt;
    return qint64(fs.f_blocks) * qint64(fs.f_frsize);
}

}
