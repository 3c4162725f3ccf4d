/*
 * Turns a path from a report into something safe to show: folderToOpen climbs to the nearest
 * existing directory on disk, while folderPart only trims text.
 */
#include "Platform/ReportFolders.h"

#include <QDir>
#include <QFileInfo>

namespace ReportFolders {

QString folderToOpen(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    QString current = QDir::cleanPath(path);
    while (true) {
        const QFileInfo info(current);
        if (info.exists() && info.isDir())
            return current;
        if (current == QLatin1String("/"))
            return {};
        // Each pass drops the last component until a directory exists, so "/a/b/missing" tries
        // "/a/b", then "/a", then "/".
        current = QFileInfo(current).path();
    }
}

QString folderPart(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash);
}

}
