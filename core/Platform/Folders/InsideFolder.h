#pragma once

#include "Platform/Files/FileIdentity.h"

#include <QSet>
#include <QString>

#include <optional>

namespace Platform {

// A folder and everything of its own inside it, known by what the folders are rather than how
// their paths are written: a link that leads inside it, and a mount that shows one of its folders
// (or the folder itself) somewhere else, lead inside it too. A file system mounted inside it is
// not its own, and what lies there only lies inside it along the path. Learnt once, with the
// mounts of that moment.
class InsideFolder
{
public:
    // Nothing lies inside a folder that cannot be reached.
    explicit InsideFolder(const QString &folder);

    // Whether the folder at `path` (a link on the way or at its end followed, as whoever chose
    // the path chose where it leads) is the folder or lies inside it.
    bool contains(const QString &path) const;

private:
    std::optional<FileIdentity> m_folder;
    // The roots of mounts that show one of its folders elsewhere.
    QSet<FileIdentity> m_shownElsewhere;
};

}
