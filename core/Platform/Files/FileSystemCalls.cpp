/*
 * Routes each platform call through one process-wide FileSystemCalls set: a set member is called
 * in place of the system's, and an empty one leaves the real call. Platform sync results go
 * through asCall, so every wrapper answers as a system call would, except close, which returns the
 * errno value itself.
 */
#include "Platform/Files/FileSystemCalls.h"

#include "Platform/Files/DiskSync.h"
#include "Platform/Files/FileDescriptor.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#if SORVANE_LINUX_CALLS
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace Platform {

namespace {

FileSystemCalls &testCalls()
{
    // Made on first use with every member empty, so the real calls run until a test sets its own.
    static FileSystemCalls calls;
    return calls;
}

// A sync made by the platform layer, as the one system call it stands for answers.
int asCall(const Result<> &synced)
{
    if (synced)
        return 0;
    // errno carries the failure's code, so callers read it as after a failed call.
    errno = synced.error();
    return -1;
}

}

void setFileSystemCallsForTesting(const FileSystemCalls &calls)
{
    testCalls() = calls;
}

namespace SystemCall {

const FileSystemCalls &forTesting()
{
    return testCalls();
}

int open(int dirFd, const char *path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = testCalls().open ? testCalls().open(dirFd, path, flags, mode) : ::openat(dirFd, path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t write(int fd, const void *data, size_t size)
{
    return testCalls().write ? testCalls().write(fd, data, size) : ::write(fd, data, size);
}

int sync(int fd)
{
    // sync uses syncToDisk, syncCopy below syncToDrive; only their own code tells how these
    // differ.
    return testCalls().sync ? testCalls().sync(fd) : asCall(syncToDisk(fd));
}

#if SORVANE_LINUX_CALLS
ssize_t copyRange(int in, off_t *inAt, int out, off_t *outAt, size_t size)
{
    return testCalls().copyRange ? testCalls().copyRange(in, inAt, out, outAt, size)
                                 : ::copy_file_range(in, inAt, out, outAt, size, 0);
}

int clone(int out, int in)
{
    return testCalls().clone ? testCalls().clone(out, in) : ::ioctl(out, FICLONE, in);
}
#endif

int syncCopy(int fd)
{
    return testCalls().syncCopy ? testCalls().syncCopy(fd) : asCall(syncToDrive(fd));
}

int syncFileSystem(int folderFd)
{
    return testCalls().syncFileSystem ? testCalls().syncFileSystem(folderFd)
                                      : asCall(Platform::syncFileSystem(folderFd));
}

// The same real call as syncFileSystem; its own member lets a test fail one and not the other.
int flushBeside(int folderFd)
{
    return testCalls().flushBeside ? testCalls().flushBeside(folderFd) : asCall(Platform::syncFileSystem(folderFd));
}

int close(FileDescriptor &fd)
{
    if (!testCalls().close)
        return fd.close();
    // As FileDescriptor::close(): an interrupted close has released the descriptor all the same.
    return testCalls().close(fd.release()) == 0 || errno == EINTR ? 0 : errno;
}

int rename(int fromFd, const char *from, int toFd, const char *to)
{
    // Unlike close, rename and link answer -1 and leave the code in errno.
    return testCalls().rename ? testCalls().rename(fromFd, from, toFd, to) : ::renameat(fromFd, from, toFd, to);
}

int link(int fromFd, const char *from, int toFd, const char *to, int flags)
{
    return testCalls().link ? testCalls().link(fromFd, from, toFd, to, flags) : ::linkat(fromFd, from, toFd, to, flags);
}

}

}
