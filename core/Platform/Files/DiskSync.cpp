#include "Platform/Files/DiskSync.h"

#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/RegularFile.h"

#include <QByteArray>
#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

Result<> syncToDisk(int fd)
{
#ifdef __APPLE__
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return {};
    // Refused, not failed: file systems without the request (network shares, some external
    // drives) answer so. Any other answer is a failure of the data itself.
    if (const int code = errno; code != ENOTSUP && code != EOPNOTSUPP && code != EINVAL && code != ENOTTY)
        return Result<>::failed(code);
#endif
    return syncToDrive(fd);
}

Result<> syncToDrive(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return Result<>::failed(errno);
    return {};
}

Result<> syncFileSystem(int folderFd)
{
#if SORVANE_LINUX_CALLS
    int rc;
    do {
        rc = ::syncfs(folderFd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return Result<>::failed(errno);
    return {};
#else
    return syncToDisk(folderFd);
#endif
}

qint64 bytesNotYetStored()
{
    if (SystemCall::forTesting().notYetStored)
        return SystemCall::forTesting().notYetStored();
#if SORVANE_LINUX_CALLS
    const Result<QByteArray> text = readRegularFile(QStringLiteral("/proc/meminfo"), 64 * 1024);
    if (!text)
        return -1;
    // Written but not yet sent ("Dirty"), and sent but not yet confirmed ("Writeback"), in KiB.
    qint64 kib = 0;
    int found = 0;
    for (const QByteArray &line : text->split('\n')) {
        if (!line.startsWith("Dirty:") && !line.startsWith("Writeback:"))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        bool ok = false;
        const qint64 value = words.size() >= 2 ? words.at(1).toLongLong(&ok) : 0;
        if (!ok)
            return -1;
        kib += value;
        ++found;
    }
    return found == 2 ? kib * 1024 : -1;
#else
    return -1;
#endif
}

}
