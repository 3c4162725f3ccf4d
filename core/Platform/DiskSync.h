#pragma once

namespace Platform {

// Waits until what was written through `fd` (a file, or a folder's names) lies on the disk
// itself, as far as the system can promise it: 0 when it does, else -1 with errno set. On macOS
// fsync only hands the data to the drive, whose own cache may still lose it when the power goes,
// so the drive is asked to empty that cache too; where the file system refuses that request,
// fsync is what there is.
int syncToDisk(int fd);

}
