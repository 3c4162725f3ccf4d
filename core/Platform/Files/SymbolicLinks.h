#pragma once

#include "Platform/Text/Result.h"

#include <QByteArray>

#include <optional>

namespace Platform {

// What the symbolic link `name` in a folder points to; nothing when it is not a link.
std::optional<QByteArray> linkTextAt(int dirFd, const char *name);

// Removes the symbolic link `name` from a folder, the link alone and never what it points to;
// gives what it pointed to. Fails, with nothing removed, when the entry is anything but a link
// (EINVAL), also one that took the link's place meanwhile (EEXIST).
Result<QByteArray> removeLinkAt(int dirFd, const char *name);

}
