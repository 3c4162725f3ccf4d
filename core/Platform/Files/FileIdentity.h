#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <compare>
#include <cstddef>
#include <functional>

#include <sys/stat.h>

namespace Platform {

// What tells one file or folder from another, whatever path leads to it: its device and inode.
// Alone it cannot tell a file from a folder that took its inode number after it was removed;
// where that matters, the caller compares the kind as well.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    // The identity of what `status` (from stat(), lstat(), fstat() or fstatat()) describes.
    static FileIdentity of(const struct stat &status) { return {quint64(status.st_dev), quint64(status.st_ino)}; }

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    // By device, then inode: lays the names of one file side by side in a sorted list.
    friend auto operator<=>(const FileIdentity &, const FileIdentity &) = default;
};

inline size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

}

template <>
struct std::hash<Platform::FileIdentity>
{
    size_t operator()(const Platform::FileIdentity &identity) const noexcept { return Platform::qHash(identity); }
};
