/*
 * Stands in for a full disk in one of two ways. One is a mounted SmallDisk whose fill() takes the
 * space. The other is a set of file system calls that refuse every write with ENOSPC, except to
 * files opened in the home Trash's info folder. The calls stay in force from fill() until the
 * destructor puts the default ones back.
 */
#include "FullDisk.h"

#include "Platform/Files/FileIdentity.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Folders/Trash.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FullDisk::FullDisk(Kind kind)
{
    if (kind == Kind::smallDiskFilled)
        m_disk = std::make_unique<SmallDisk>();
}

FullDisk::~FullDisk()
{
    Platform::setFileSystemCallsForTesting({});
}

QString FullDisk::folder(const QString &elsewhere) const
{
    return m_disk ? m_disk->path() + QStringLiteral("/Sorvane") : elsewhere;
}

namespace {

// The files made in the home Trash's records folder, which any thread may open, write and close.
struct TrashRecords
{
    QMutex mutex;
    QSet<int> descriptors;

    bool holds(int fd)
    {
        const QMutexLocker lock(&mutex);
        return descriptors.contains(fd);
    }
};

bool isTheHomeTrashRecords(int dirFd)
{
    struct stat folder, records;
    // The folder is matched by identity, so any path or descriptor that reaches it counts.
    return ::fstat(dirFd, &folder) == 0
           && ::stat(QFile::encodeName(Platform::homeTrashFolder() + QStringLiteral("/info")).constData(), &records)
                  == 0
           && Platform::FileIdentity::of(folder) == Platform::FileIdentity::of(records);
}

}

bool FullDisk::fill()
{
    if (m_disk)
        return m_disk->fill();
    auto records = std::make_shared<TrashRecords>();
    Platform::FileSystemCalls calls;
    calls.open = [records](int dirFd, const char *path, int flags, mode_t mode) {
        const int fd = ::openat(dirFd, path, flags, mode);
        if (fd >= 0 && isTheHomeTrashRecords(dirFd)) {
            const QMutexLocker lock(&records->mutex);
            records->descriptors.insert(fd);
        }
        return fd;
    };
    calls.write = [records](int fd, const void *data, size_t size) -> ssize_t {
        if (records->holds(fd))
            return ::write(fd, data, size);
        errno = ENOSPC;
        return -1;
    };
    calls.close = [records](int fd) {
        {
            // The number is dropped before it is closed: once it is closed, another thread may get
            // the same number from open and add it, and a later removal would undo that.
            const QMutexLocker lock(&records->mutex);
            records->descriptors.remove(fd);
        }
        return ::close(fd);
    };
    Platform::setFileSystemCallsForTesting(calls);
    return true;
}
