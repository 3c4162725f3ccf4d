#pragma once

#include "Platform/Text/Result.h"

#include <QByteArray>

namespace Platform {

// What the symbolic link `name` in a folder points to. Fails with EINVAL when it is not a link,
// else with the errno of the look (ENOENT, EACCES, …).
Result<QByteArray> linkTextAt(int dirFd, const char *name);

// Removes the symbolic link `name` from a folder, the link alone and never what it points to;
// gives what it pointed to. Fails, with nothing removed, when the entry is anything but a link
// (EINVAL), also one that took the link's place meanwhile (EEXIST).
Result<QByteArray> removeLinkAt(int dirFd, const char *name);

}
