#include "Platform/DiskSync.h"

#include "Platform/LinuxCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

int syncToDisk(int fd)
{
#ifdef __APPLE__
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return 0;
    // Refused, not failed: file systems without the request (network shares, some external
    // drives) answer so. Any other answer is a failure of the data itself.
    if (errno != ENOTSUP && errno != EOPNOTSUPP && errno != EINVAL && errno != ENOTTY)
        return -1;
#endif
    return ::fsync(fd);
}

int syncFileSystem(int folderFd)
{
#if SORVANE_LINUX_CALLS
    int rc;
    do {
        rc = ::syncfs(folderFd);
    } while (rc != 0 && errno == EINTR);
    return rc;
#else
    return syncToDisk(folderFd);
#endif
}

}
