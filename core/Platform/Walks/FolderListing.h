#pragma once

#include "Platform/Files/FileIdentity.h"
#include "Platform/Walks/EntryType.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The one place the upkeep tools list a folder's names: the junk scanner, the leftover
// scanner, the organiser, the storage browser's level and the manifest's applications.
namespace Platform {

class OpenFolder;

struct FolderEntry
{
    QString name;
    EntryType type = EntryType::unknown; // unknown: vanished or unexaminable while listed
    // The logical size (st_size) of a regular file, or of a symbolic link itself (the length of
    // the path it holds, never its target's size); 0 for every other type.
    qint64 size = 0;
    // Of a regular file: which file it is and how many names it has, so that a measurement can
    // count a file with several hard links once. Left at 0 for every other type.
    FileIdentity identity;
    quint64 links = 0;
};

// The entries directly in `folder`, in the order the file system lists them; "." and ".." are
// left out, hidden names are not (callers that pass them over say so). A name whose bytes do not
// come back unchanged from its text (not UTF-8) is left out too: no tool could open, move or
// record it by that text, so none offers it. A type comes from the
// listing itself where the file system gives one, from the entry's own status otherwise; the
// status of a regular file or a link is read for its size.
//
// `folder` is opened by OpenFolder's rule: never through a symbolic link at `folder` itself, nor,
// when `within` is given, at any folder between `within` and `folder`. A folder that cannot be
// opened so — a link, missing, not a folder, unreadable — lists as empty.
QList<FolderEntry> listFolder(const QString &folder, const QString &within = QString());
// The entries of a folder opened before (empty when it is not open), for a caller that goes on
// to work in the very folder it listed.
QList<FolderEntry> listFolder(const OpenFolder &folder);

}
