#pragma once

#include "Platform/Text/Result.h"

#include <sys/stat.h>
#include <sys/types.h>

// How a file copy moves its bytes, apart from where they land and how the copy is named.
namespace Platform {

class DevicePairMemo;

// What a failed copy tells beside the system's error: which side failed, reading the source or
// writing the target. A source that changed size while it was copied, so that what was copied is
// no version of it anyone had, is no failure of the system's: EAGAIN, as a later copy may meet it
// at rest, and `changedWhileCopied`. A source that is no regular file, link or folder is never
// copied: `notAFile`.
struct CopyFailure
{
    enum class Side { source, target };
    Side side = Side::source;
    bool changedWhileCopied = false;
    bool notAFile = false;
};

// A copy's step that failed reading the source, or writing the target: `failure` tells that
// side, and the step's failure (its errno value, or its own result) is the copy's.
Result<> sourceFailed(CopyFailure &failure, int errorNumber);
Result<> targetFailed(CopyFailure &failure, int errorNumber);
Result<> targetFailed(CopyFailure &failure, const Result<> &step);

// The data of the regular file open as `in`, whose status is `st`, into the empty file open
// for writing as `out` on the device `targetDevice`, each byte at its own place: shared blocks
// where the file system offers them, else through the kernel, else through a buffer. A sparse
// file's holes stay holes wherever the system can tell where they are. Whole only when the copy
// holds as many bytes as the source had when `st` was taken, and has still; else *failure, when
// given, tells the side that failed.
Result<> copyFileData(int in, int out, const struct stat &st, dev_t targetDevice, CopyFailure *failure = nullptr);

// Between which devices shared blocks, and the kernel's copy, were refused for every file, on
// any thread: a run of many files then goes straight to the next way.
DevicePairMemo &cloneRefusals();
DevicePairMemo &kernelCopyRefusals();
// Both forgotten, for a test.
void forgetCopyRefusals();

}
