#pragma once

#include <QByteArray>
#include <QString>

class QFile;
struct stat;

namespace Platform {

// Files that come from outside the program (its stores, a file the user picks) are taken only
// when they are regular files of a bounded size: a named pipe would block the open or the read
// for ever, and a device (/dev/zero) or a file grown without end would be read until memory runs
// out. A link at the name is followed, and what it leads to is judged.
enum class RegularFileOpening {
    opened,
    missing,    // nothing at the name, or a link leading nowhere
    notRegular, // a pipe, a device, a socket or a folder
    tooLarge,   // larger than the bound given
    failed,     // the system refused (no permission, an I/O error)
};

// What a symbolic link at the name itself is taken for: the file it leads to, or no regular file.
enum class LinkAtName { followed, refused };

// Opens `path` for reading without blocking, into `file` (which then owns the descriptor),
// when it is a regular file of at most `maxBytes` bytes (no bound when negative). `status`, when
// given, gets what fstat() told of the file opened; `error` a sentence naming the file when it
// was not opened.
RegularFileOpening openRegularFile(const QString &path, QFile &file, qint64 maxBytes, struct stat *status = nullptr,
                                   QString *error = nullptr, LinkAtName link = LinkAtName::followed);

// Reads a file that openRegularFile() opened from `path` whole, stopping past `maxBytes`
// (tooLarge then: a file that grew while it was read counts too). `bytes` is left empty when it
// was not read whole (failed or tooLarge); after a failed read, `file` still tells why.
RegularFileOpening readOpenedRegularFile(QFile &file, const QString &path, qint64 maxBytes, QByteArray *bytes,
                                         QString *error = nullptr);

// openRegularFile() and readOpenedRegularFile() in one.
RegularFileOpening readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                                   struct stat *status = nullptr, QString *error = nullptr);

// The sentence that refuses `path` for being larger than `maxBytes`, for a reader that finds so
// by itself.
QString tooLargeText(const QString &path, qint64 maxBytes);

}
