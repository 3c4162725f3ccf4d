#include "Platform/Files/DescriptorShare.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>

namespace Platform {

namespace {

// Kept aside for what the run opens besides its walk, its folders and its waiting files: the
// file being copied and its copy, the program's stores and locks, a report, a manifest.
constexpr rlim_t kKeptAside = 12;
// Above this limit every part has all it asks for, and the descriptors open are not counted.
constexpr rlim_t kAmple = 4096;

rlim_t openBelow(rlim_t limit)
{
    rlim_t open = 0;
    for (rlim_t fd = 0; fd < limit; ++fd)
        open += ::fcntl(int(fd), F_GETFD) != -1 ? 1 : 0;
    return open;
}

}

int descriptorShare(int most, int quarters)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kAmple)
        return std::max(most, 1);
    const rlim_t taken = openBelow(limit.rlim_cur) + kKeptAside;
    const rlim_t free = limit.rlim_cur > taken ? limit.rlim_cur - taken : 0;
    return int(std::clamp<rlim_t>(free / 4 * rlim_t(std::clamp(quarters, 1, 4)), 1, rlim_t(std::max(most, 1))));
}

}
