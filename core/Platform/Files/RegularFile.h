#pragma once

#include "Platform/Text/Result.h"

#include <QByteArray>
#include <QString>

#include <cerrno>

class QFile;
struct stat;

namespace Platform {

// Files that come from outside the program (its stores, a file the user picks) are taken only
// when they are regular files of a bounded size: a named pipe would block the open or the read
// for ever, and a device (/dev/zero) or a file grown without end would be read until memory runs
// out. A link at the name is followed, and what it leads to is judged.
// A file not taken fails with a number that tells why, and a sentence naming the file: ENOENT
// when nothing is at the name (or a link there leads nowhere), EFBIG when it is larger than the
// bound given, kNotRegularFile when it is a pipe, a device, a socket, a folder or a loop of
// links, else the system's own errno (no permission, an I/O error).

// What is at the name is no regular file. EISDIR, since an open for reading only never fails
// with it (a folder opens for reading), so it can stand for this refusal alone, whatever stands
// at the name.
inline constexpr int kNotRegularFile = EISDIR;

// What a symbolic link at the name itself is taken for: the file it leads to, or no regular file.
enum class LinkAtName { followed, refused };

// Opens `path` for reading without blocking, into `file` (which then owns the descriptor),
// when it is a regular file of at most `maxBytes` bytes (no bound when negative). `status`, when
// given, gets what fstat() told of the file opened.
Result<> openRegularFile(const QString &path, QFile &file, qint64 maxBytes, struct stat *status = nullptr,
                         LinkAtName link = LinkAtName::followed);

// Reads a file that openRegularFile() opened from `path` whole, stopping past `maxBytes`
// (EFBIG then: a file that grew while it was read counts too). `bytes` is left empty when it
// was not read whole; after a failed read (EIO), `file` still tells why.
Result<> readOpenedRegularFile(QFile &file, const QString &path, qint64 maxBytes, QByteArray *bytes);

// openRegularFile() and readOpenedRegularFile() in one: the bytes read.
Result<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, struct stat *status = nullptr);

// The sentence that refuses `path` for being larger than `maxBytes`, for a reader that finds so
// by itself.
QString tooLargeText(const QString &path, qint64 maxBytes);

}
