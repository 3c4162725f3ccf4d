#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// How a file copy moves its bytes, apart from where they land and how the copy is named.
namespace Platform {

// The data of the regular file open as `in`, whose status is `st`, into the empty file open
// for writing as `out` on the device `targetDevice`, each byte at its own place: shared blocks
// where the file system offers them, else through the kernel, else through a buffer. A sparse
// file's holes stay holes wherever the system can tell where they are. False, with errno set,
// when the data could not be moved; *writeFailed then says whether writing `out` failed rather
// than reading `in`.
bool copyFileData(int in, int out, const struct stat &st, dev_t targetDevice, bool *writeFailed);

// Whether shared blocks last failed between these two devices on this thread, so that a run
// of many files does not ask again for each.
bool cloneFailedBefore(dev_t from, dev_t to);
void rememberCloneFailure(dev_t from, dev_t to);

// Whether the kernel refused before to copy between these two devices (no copy between the two
// file systems, or none at all), on any thread: a run of many files then goes straight to the
// buffer. Forgotten only when the program ends, or by a test.
bool kernelCopyRefusedBefore(dev_t from, dev_t to);
void rememberKernelCopyRefused(dev_t from, dev_t to);
void forgetKernelCopyRefusals();

}
