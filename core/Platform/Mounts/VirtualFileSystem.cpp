#include "Platform/Mounts/VirtualFileSystem.h"

#include "Platform/Files/LinuxCalls.h"
#include "Platform/Mounts/MountTable.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if SORVANE_LINUX_CALLS
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#elif defined(__APPLE__)
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace Platform {

namespace {

#if SORVANE_LINUX_CALLS
// devtmpfs shares tmpfs's magic number, so it is told apart by the mount table.
bool isDevTmpfs(dev_t dev)
{
    const QByteArray fileSystem = QByteArray::number(major(dev)) + ':' + QByteArray::number(minor(dev));
    return MountTable::watched().table->typeOf(fileSystem) == "devtmpfs";
}
#endif

}

bool isVirtualFileSystem(int fd, dev_t dev)
{
#if SORVANE_LINUX_CALLS
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BINFMTFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
    case NSFS_MAGIC:
    case 0x62656570UL: // configfs
    case 0x65735543UL: // fusectl
    case 0x19800202UL: // mqueue
        return true;
    case TMPFS_MAGIC:
        return isDevTmpfs(dev);
    default:
        return false;
    }
#elif defined(__APPLE__)
    // The device files, and the folders the automounter only promises.
    Q_UNUSED(dev);
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 && (strcmp(fs.f_fstypename, "devfs") == 0 || strcmp(fs.f_fstypename, "autofs") == 0);
#else
    // POSIX cannot tell a file system's kind: every one counts as real.
    Q_UNUSED(fd);
    Q_UNUSED(dev);
    return false;
#endif
}

}
