/*
 * Wraps flock so that a signal interrupting the call never reads as a failure.
 */
#include "Platform/Locks/AdvisoryLock.h"

#include <cerrno>

#include <sys/file.h>

namespace Platform {

int takeAdvisoryLock(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    // On failure errno still holds flock's own code, such as EWOULDBLOCK.
    return result;
}

}
