/*
 * Names a folder by the device and inode that stat gives, following links, and compares two paths
 * first as cleaned text, then by that identity.
 */
#include "Platform/Folders/FolderIdentity.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace Platform {

std::optional<FileIdentity> folderIdentity(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FileIdentity::of(st);
}

bool isSameFolder(const QString &a, const QString &b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const std::optional<FileIdentity> first = folderIdentity(a);
    // A first path with no folder gives false here, so two missing folders never count as one.
    return first && first == folderIdentity(b);
}

}
