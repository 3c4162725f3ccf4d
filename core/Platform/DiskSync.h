#pragma once

namespace Platform {

// Waits until what was written through `fd` (a file, or a folder's names) lies on the disk
// itself, as far as the system can promise it: 0 when it does, else -1 with errno set. On macOS
// fsync only hands the data to the drive, whose own cache may still lose it when the power goes,
// so the drive is asked to empty that cache too; where the file system refuses that request,
// fsync is what there is.
int syncToDisk(int fd);

// Waits until everything written to the file system that holds the folder open at `folderFd` lies
// on its drive: 0 when it does, else -1 with errno set, also for a write the system took into
// memory earlier and failed to store later (since `folderFd` was opened). Linux flushes the whole
// file system at once and tells such failures (syncfs); where no system call does both, each
// file copied was synced as it landed (see FileCopy), and the folder itself is synced here.
int syncFileSystem(int folderFd);

}
