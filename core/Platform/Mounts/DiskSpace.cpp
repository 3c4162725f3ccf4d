/*
 * Asks the system about the file system that holds a path or an open folder: free and total bytes
 * from statvfs, and an identity made of the device number and the file system's own id. The path
 * forms open the folder or query by name, and sameFileSystem compares two identities. Each call
 * that a signal interrupts (EINTR) is tried again.
 */
#include "Platform/Mounts/DiskSpace.h"

#include <QFile>

#include "Platform/Files/FileDescriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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
    // Blocks counted in f_frsize units, multiplied as qint64: 1000 available blocks of 4096 bytes
    // give 4096000.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

std::optional<qint64> totalBytes(const QString &path)
{
    struct statvfs fs;
    if (!queryFileSystem(path, &fs))
        return std::nullopt;
    return qint64(fs.f_blocks) * qint64(fs.f_frsize);
}

std::optional<FileSystemIdentity> fileSystemOf(int fd)
{
    struct stat st;
    struct statvfs fs;
    int rc;
    do {
        rc = ::fstatvfs(fd, &fs);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    // f_fsid is a number on Linux and the BSDs alike, though not of one width everywhere.
    quint64 id = 0;
    // Copies at most eight bytes; a narrower f_fsid leaves the rest of `id` zero.
    std::memcpy(&id, &fs.f_fsid, qMin(sizeof id, sizeof fs.f_fsid));
    return FileSystemIdentity{quint64(st.st_dev), id};
}

std::optional<FileSystemIdentity> fileSystemOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    int fd;
    do {
        // O_DIRECTORY makes a path that is not a folder fail here.
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    const FileDescriptor folder(fd);
    if (!folder)
        return std::nullopt;
    return fileSystemOf(folder.get());
}

bool sameFileSystem(const FileSystemIdentity &a, const FileSystemIdentity &b)
{
    // Ids 7 and 0: one is missing, so the devices decide.
    if (a.fileSystemId != 0 && b.fileSystemId != 0)
        return a.fileSystemId == b.fileSystemId;
    return a.device == b.device;
}

}
