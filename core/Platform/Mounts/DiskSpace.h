#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Platform {

// Free bytes available to this user on the file system that holds path (what a copy can use,
// not counting blocks reserved for the superuser); nothing when the file system cannot be asked.
std::optional<qint64> freeBytes(const QString &path);

// Total size in bytes of the file system that holds path; nothing when it cannot be asked.
std::optional<qint64> totalBytes(const QString &path);

// What tells one file system from another: the device number of a folder on it, and the id the
// file system gives itself (statvfs; 0 when it gives none).
struct FileSystemIdentity
{
    quint64 device = 0;
    quint64 fileSystemId = 0;
};
// The file system of the folder open at fd, or at path (a link there followed); nothing when it
// cannot be asked.
std::optional<FileSystemIdentity> fileSystemOf(int fd);
std::optional<FileSystemIdentity> fileSystemOf(const QString &path);
// Whether two identities name one file system: by the id of its own where both have one (a drive
// plugged in again may get another device number, and another drive the number this one had,
// but neither changes an id of its own), else by the device.
bool sameFileSystem(const FileSystemIdentity &a, const FileSystemIdentity &b);

}
