#include "Views/Clean/AppRemovalGuard.h"

#include "Platform/ApplicationFolders.h"
#include "Platform/SystemFolders.h"
#include "Services/AppLeftoversScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace AppRemovalGuard {

namespace {

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder == QLatin1String("/") ? folder : folder + u'/');
}

bool existsNoFollow(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Moving `path` would take the home folder or a protected folder along.
bool holdsWhatMustStay(const QString &path, const QStringList &protectedFolders)
{
    QStringList keep = protectedFolders;
    keep.prepend(Platform::homeDirectory());
    for (const QString &folder : std::as_const(keep)) {
        const QString clean = QDir::cleanPath(folder);
        if (clean.isEmpty())
            continue;
        if (path == clean || isInside(clean, path))
            return true;
    }
    return false;
}

// The folder holding `path` is reached from `base` through real folders only: resolving every
// link on the way gives the same place as the plain text below the resolved base.
bool reachedWithoutLinks(const QString &path, const QString &base)
{
    const QString parent = QFileInfo(path).path();
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realParent = QFileInfo(parent).canonicalFilePath();
    if (realBase.isEmpty() || realParent.isEmpty())
        return false;
    return realParent == realBase + parent.mid(base.size());
}

}

bool bundleMayMove(const QString &path, const QStringList &protectedFolders)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    if (name.size() <= 4 || !name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return false;
    return existsNoFollow(clean) && !holdsWhatMustStay(clean, protectedFolders);
}

bool leftoverMayMove(const QString &path, const QStringList &protectedFolders)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    if (clean != path || !existsNoFollow(clean) || holdsWhatMustStay(clean, protectedFolders))
        return false;
    const QString home = QDir::cleanPath(Platform::homeDirectory());
    const QString system = QDir::cleanPath(Platform::systemLibraryFolder());
    for (const QString &folder : AppLeftoversScanner::searchedFolders()) {
        if (!isInside(clean, folder))
            continue;
        const QString base = isInside(folder, home) ? home : system;
        return reachedWithoutLinks(clean, base);
    }
    return false;
}

}
