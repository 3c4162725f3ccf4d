#pragma once

#include <sys/stat.h>
#include <time.h>

namespace Platform {

// The times of a stat record to the nanosecond. POSIX names them st_atim, st_mtim and st_ctim;
// macOS keeps the same values as st_atimespec, st_mtimespec and st_ctimespec.
inline struct timespec accessTimeOf(const struct stat &st)
{
#ifdef __APPLE__
    return st.st_atimespec;
#else
    return st.st_atim;
#endif
}

inline struct timespec modificationTimeOf(const struct stat &st)
{
#ifdef __APPLE__
    return st.st_mtimespec;
#else
    return st.st_mtim;
#endif
}

inline struct timespec statusChangeTimeOf(const struct stat &st)
{
#ifdef __APPLE__
    return st.st_ctimespec;
#else
    return st.st_ctim;
#endif
}

}
