#pragma once

#include "Platform/Files/FileSystemCalls.h"

// Puts a test's system calls in place of the real ones for as long as it lives (see
// Platform::FileSystemCalls); the real ones come back when it goes.
class ScopedFileSystemCalls
{
public:
    explicit ScopedFileSystemCalls(const Platform::FileSystemCalls &calls)
    {
        Platform::setFileSystemCallsForTesting(calls);
    }
    ~ScopedFileSystemCalls() { Platform::setFileSystemCallsForTesting({}); }
    ScopedFileSystemCalls(const ScopedFileSystemCalls &) = delete;
    ScopedFileSystemCalls &operator=(const ScopedFileSystemCalls &) = delete;
};
