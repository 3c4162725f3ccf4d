#pragma once

#include <sys/types.h>

namespace Platform {

// The kernel's virtual file systems (proc, sysfs, devtmpfs, cgroup, …) hold nobody's files, only
// what the kernel makes up when asked, so no walk enters them: sizing "/" must not add the
// 128 TiB that /proc/kcore claims. DeepSizeWalk::isOnVirtualFileSystem() asks by path or by
// descriptor; this is the question under both, for a walk that has read the folder's status.
//
// Whether the folder open at `folderFd`, whose status gave `device` (st_dev), lies on one.
bool isVirtualFileSystem(int folderFd, dev_t device);

}
