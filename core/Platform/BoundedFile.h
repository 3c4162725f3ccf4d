#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// The whole of a file that comes from outside (a theme's index, an image), read only when it is
// a regular file of at most maxBytes: it is opened without blocking, so a pipe or a device put
// in its place never holds the caller up, and checked on the open file, so nothing swapped in
// after a check is read. Nothing when the file is missing, of another kind, too large or cannot
// be read whole.
std::optional<QByteArray> readBoundedRegularFile(const QString &path, qint64 maxBytes);

}
