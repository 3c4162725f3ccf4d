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

}
