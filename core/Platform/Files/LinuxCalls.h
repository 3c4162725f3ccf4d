#pragma once

// Whether the Linux kernel's own calls may be used: copy_file_range, renameat2, reflinks,
// unnamed files named through /proc, file system magic numbers, O_PATH. Every such use sits
// behind this switch with a POSIX way beside it that keeps the same promises. The portable
// build (SORVANE_PORTABLE) turns it off on Linux too, so that those POSIX ways are what runs
// and what the tests check; it also refuses Linux-only headers (see the top CMakeLists.txt).
#if defined(__linux__) && !defined(SORVANE_PORTABLE)
#define SORVANE_LINUX_CALLS 1
#else
#define SORVANE_LINUX_CALLS 0
#endif
