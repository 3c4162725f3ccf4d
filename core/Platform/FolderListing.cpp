/*
 * Lists the entries of a folder opened by OpenFolder's rule, with a name and a type, a size for
 * files and links, and a device, inode and link count for files. A folder that cannot be opened or
 * read gives an empty list, and "." and ".." are left out.
 */
#include "Platform/FolderListing.h"

#include "Platform/OpenFolder.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

FolderEntry::Type typeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FolderEntry::Type::file;
    if (S_ISDIR(mode))
        return FolderEntry::Type::folder;
    if (S_ISLNK(mode))
        return FolderEntry::Type::link;
    return FolderEntry::Type::other;
}

}

QList<FolderEntry> listFolder(const QString &folderPath, const QString &within)
{
    return listFolder(OpenFolder(folderPath, within));
}

QList<FolderEntry> listFolder(const OpenFolder &folder)
{
    QList<FolderEntry> entries;
    if (!folder.isOpen())
        return entries;
    // The stream takes a descriptor of its own, so the open folder keeps its one.
    const int fd = ::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0);
    // fdopendir takes the duplicate only on success. On failure nothing else owns it, so it is
    // closed here.
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return entries;
    }
    // readdir gives null both at the end and on an error, so a listing cut short by an error is
    // returned as far as it got.
    while (const dirent *ent = ::readdir(dir)) {
        const char *raw = ent->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        FolderEntry entry;
        entry.name = QFile::decodeName(raw);
        // A folder's type is taken from readdir alone. Regular files, links and unknown types are
        // looked at without following links, so a link is typed as the link itself. If that look
        // fails, the entry keeps FolderEntry's initial type and size.
        switch (ent->d_type) {
        case DT_DIR: entry.type = FolderEntry::Type::folder; break;
        case DT_REG:
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat st;
            // fd belongs to the stream now, but it stays valid until closedir.
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.type = typeOfMode(st.st_mode);
                // For a link, st_size is the length of the text it holds, not the size of what it
                // points to.
                if (entry.type == FolderEntry::Type::file || entry.type == FolderEntry::Type::link)
                    entry.size = qint64(st.st_size);
                if (entry.type == FolderEntry::Type::file) {
                    entry.identity = {quint64(st.st_dev), quint64(st.st_ino)};
                    entry.links = quint64(st.st_nlink);
                }
            }
            break;
        }
        // Pipes, sockets, devices and other types are marked other without a look.
        default: entry.type = FolderEntry::Type::other; break;
        }
        entries.append(entry);
    }
    ::closedir(dir);
    return entries;
}

}
