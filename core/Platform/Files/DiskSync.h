#pragma once

#include "Platform/Text/Result.h"

#include <QtGlobal>

namespace Platform {

// Waits until what was written through `fd` (a file, or a folder's names) lies on the disk
// itself, as far as the system can promise it, or fails with the errno of the sync. On macOS
// fsync only hands the data to the drive, whose own cache may still lose it when the power goes,
// so the drive is asked to empty that cache too; where the file system refuses that request,
// fsync is what there is.
Result<> syncToDisk(int fd);

// Waits until what was written through `fd` has reached the drive, which may still hold it in a
// cache of its own, or fails with the errno of the sync. Cheaper than syncToDisk on macOS, where
// that cache is emptied by one syncFileSystem at the end of a run, for every file at once.
Result<> syncToDrive(int fd);

// Waits until everything written to the file system that holds the folder open at `folderFd` lies
// on its drive, or fails with the errno of the flush, also for a write the system took into
// memory earlier and failed to store later (since `folderFd` was opened). Linux flushes the whole
// file system at once and tells such failures (syncfs); where no system call does both, each
// file copied was handed to the drive before it took its name (syncToDrive, see
// FileSyncPipeline), and here the folder is synced and the drive's own cache emptied.
Result<> syncFileSystem(int folderFd);

// How many bytes the system holds written but not yet stored, on all its drives together: an
// upper bound of what a flush still has to write. -1 where the system does not tell.
qint64 bytesNotYetStored();

}
