#include "Platform/Walks/FolderListing.h"

#include "Platform/Files/OpenFolder.h"
#include "Platform/Walks/FolderStream.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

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
        case EntryType::folder:
        case EntryType::other:
            entry.type = listed.type;
            break;
        case EntryType::file:
        case EntryType::link:
        case EntryType::unknown: {
            // The status gives a file's or a link's size; an entry that is gone by then, or
            // cannot be examined, stays unreadable.
            struct stat st;
            if (::fstatat(stream.descriptor(), listed.name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.type = FolderStream::typeOf(st.st_mode);
                if (entry.type == EntryType::file || entry.type == EntryType::link)
                    entry.size = qint64(st.st_size);
                if (entry.type == EntryType::file) {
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
