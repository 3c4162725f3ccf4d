#pragma once

#include "Platform/Files/LinuxCalls.h"

#include <QtGlobal>

#include <functional>

#include <sys/types.h>

namespace Platform {

class FileDescriptor;

// The system calls by which a file is written whole and named (WholeFileWrite, FileLanding) and
// an item is moved without replacing anything (renameWithoutReplacing). Tests put their own in
// place to make one step fail the way a full or failing disk, or a file system that lacks a
// call, makes it fail; a member left empty is the real call.
struct FileSystemCalls
{
    // openat(2) that makes the file to be written: an unnamed one (O_TMPFILE) or a named
    // temporary.
    std::function<int(int dirFd, const char *path, int flags, mode_t mode)> open;
    // write(2) into the file being written.
    std::function<ssize_t(int fd, const void *data, size_t size)> write;
    // The written file's data to the disk (syncToDisk).
    std::function<int(int fd)> sync;
    // A copied file handed to its drive before it takes its name, where no flush of the whole
    // file system follows that tells what it failed to store (syncToDrive).
    std::function<int(int fd)> syncCopy;
    // The whole file system under a folder flushed to its drive (syncFileSystem).
    std::function<int(int folderFd)> syncFileSystem;
    // The same, beside a copy while it goes on (BackgroundFlush), through a description of the
    // folder of its own.
    std::function<int(int folderFd)> flushBeside;
    // copy_file_range(2): a copied file's data moved by the kernel, where the build uses it.
    std::function<ssize_t(int in, off_t *inAt, int out, off_t *outAt, size_t size)> copyRange;
    // ioctl(FICLONE): a copied file made of the source's own blocks, shared, where the build
    // uses it.
    std::function<int(int out, int in)> clone;
    // close(2) of the written file, where some file systems report a write that failed.
    std::function<int(int fd)> close;
    // renameat(2) that gives a finished file its name, replacing whatever stands there.
    std::function<int(int fromFd, const char *from, int toFd, const char *to)> rename;
    // linkat(2): a finished unnamed file linked to its name, or a file moved by a hard link.
    std::function<int(int fromFd, const char *from, int toFd, const char *to, int flags)> link;
    // The system's own exclusive rename, where the build uses one.
    std::function<int(int fromFd, const char *from, int toFd, const char *to)> exclusiveRename;
    // Not a call: what the system holds written but not yet stored (bytesNotYetStored), for a
    // test to have other programs' writes grow it.
    std::function<qint64()> notYetStored;
    // Not a call: runs once a move has made its claim on a new name, for a test to take it away.
    std::function<void()> claimed;
    // Not a call: runs once a move to the Trash has chosen the Trash it will use, before the
    // item's record is written there, for a test to change that Trash's folders under it.
    std::function<void()> trashChosen;
};

// Not for concurrent use with running writes or moves; an empty set brings the real calls back.
void setFileSystemCallsForTesting(const FileSystemCalls &calls);

// The calls as the platform layer makes them: a test's where one is set, else the system's.
namespace SystemCall {

const FileSystemCalls &forTesting();
// Retried while interrupted, as every open of the platform layer is.
int open(int dirFd, const char *path, int flags, mode_t mode);
ssize_t write(int fd, const void *data, size_t size);
int sync(int fd);
#if SORVANE_LINUX_CALLS
ssize_t copyRange(int in, off_t *inAt, int out, off_t *outAt, size_t size);
int clone(int out, int in);
#endif
int syncCopy(int fd);
int syncFileSystem(int folderFd);
int flushBeside(int folderFd);
// Closes what `fd` holds and says whether the system accepted it: 0, else the errno value.
int close(FileDescriptor &fd);
int rename(int fromFd, const char *from, int toFd, const char *to);
int link(int fromFd, const char *from, int toFd, const char *to, int flags);

}

}
