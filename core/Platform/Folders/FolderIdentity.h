#pragma once

#include "Platform/Files/FileIdentity.h"

#include <QString>

#include <optional>

// Which folder a path names, told by what the folder is rather than how its path is written:
// a link, a second mount or a different spelling all lead to one device and inode.
namespace Platform {

// The device and inode of the folder at `path`, a symbolic link on the way or at the end
// followed; nothing when no folder can be reached there.
std::optional<FileIdentity> folderIdentity(const QString &path);

// Whether two paths name one folder: the same path once cleaned, or two folders that exist
// and are one. A folder that is gone is known only by its path.
bool isSameFolder(const QString &a, const QString &b);

}
