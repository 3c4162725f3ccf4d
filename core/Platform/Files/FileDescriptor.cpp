#include "Platform/Files/FileDescriptor.h"

#include <cerrno>

#include <unistd.h>

namespace Platform {

void FileDescriptor::reset(int fd) noexcept
{
    const int old = std::exchange(m_fd, fd);
    // A close interrupted by a signal has still released the descriptor on Linux (and its
    // number may already be reused), so it is never retried.
    if (old >= 0 && old != fd)
        ::close(old);
}

int FileDescriptor::close() noexcept
{
    const int old = release();
    if (old < 0)
        return 0;
    if (::close(old) == 0)
        return 0;
    // EINTR: the descriptor is gone and what was written stands; nothing more can be learnt.
    return errno == EINTR ? 0 : errno;
}

}
