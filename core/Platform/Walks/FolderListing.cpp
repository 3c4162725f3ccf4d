#include "Platform/Walks/FolderListing.h"

#include "Platform/Files/OpenFolder.h"
#include "Platform/Walks/FolderStream.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {

FolderEntry::Type entryType(FolderStream::Type type)
{
    switch (type) {
    case FolderStream::Type::file:
        return FolderEntry::Type::file;
    case FolderStream::Type::folder:
        return FolderEntry::Type::folder;
    case FolderStream::Type::link:
        return FolderEntry::Type::link;
    case FolderStream::Type::other:
        return FolderEntry::Type::other;
    case FolderStream::Type::unknown:
        break;
    }
    return FolderEntry::Type::unreadable;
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
    FolderStream stream = FolderStream::over(folder.descriptor());
    FolderStream::Entry listed;
    while (stream.next(listed)) {
        FolderEntry entry;
        // A name that does not come back from text byte for byte could not be reached by it.
        entry.name = QFile::decodeName(listed.name);
        if (QFile::encodeName(entry.name) != QByteArrayView(listed.name))
            continue;
        switch (listed.type) {
        case FolderStream::Type::folder:
        case FolderStream::Type::other:
            entry.type = entryType(listed.type);
            break;
        case FolderStream::Type::file:
        case FolderStream::Type::link:
        case FolderStream::Type::unknown: {
            // The status gives a file's or a link's size; an entry that is gone by then, or
            // cannot be examined, stays unreadable.
            struct stat st;
            if (::fstatat(stream.descriptor(), listed.name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.type = entryType(FolderStream::typeOf(st.st_mode));
                if (entry.type == FolderEntry::Type::file || entry.type == FolderEntry::Type::link)
                    entry.size = qint64(st.st_size);
                if (entry.type == FolderEntry::Type::file) {
                    entry.identity = FileIdentity::of(st);
                    entry.links = quint64(st.st_nlink);
                }
            }
            break;
        }
        }
        entries.append(entry);
    }
    return entries;
}

}
