/*
 * Checks paths against the disk once more before a move to the Trash. A bundle must be absolute,
 * named "<something>.app", present (a link counts as itself) and not kept by `keep`;
 * whyBundleStays finds the first failed check, and bundleMayMove only tests that no reason came
 * back. A leftover must also be a path that is already clean, inside a folder the scanner
 * searches, and its parent must be reached from leftoverBase without a link. leftoverBase and
 * bundleBase pick the folder each move starts from.
 */
#include "Views/Clean/AppRemovalGuard.h"

#include "Platform/Folders/KeptFolders.h"
#include "Platform/System/ApplicationFolders.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/PathText.h"
#include "Services/AppLeftoversScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace AppRemovalGuard {

namespace {

// A text prefix test with a separator added, so "/Users/ab" is not inside "/Users/a" and a folder
// is not inside itself; "/" gets no second slash, which would match nothing.
bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder == QLatin1String("/") ? folder : folder + u'/');
}

// lstat, so a link whose target is missing still exists; any lstat failure counts as absent.
bool existsNoFollow(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The folder holding `path` is reached from `base` through real folders only: resolving every
// link on the way gives the same place as the plain text below the resolved base.
bool reachedWithoutLinks(const QString &path, const QString &base)
{
    // Example: base "/Users/a" and path "/Users/a/Library/Caches/x" give parent
    // "/Users/a/Library/Caches", whose resolved form must equal resolved base + "/Library/Caches";
    // a link on the way makes them differ, and an unresolvable folder gives empty text and false.
    const QString parent = QFileInfo(path).path();
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realParent = QFileInfo(parent).canonicalFilePath();
    if (realBase.isEmpty() || realParent.isEmpty())
        return false;
    return realParent == realBase + parent.mid(base.size());
}

}

bool isGone(const QString &path)
{
    struct stat st;
    // errno is read only after lstat failed; a refusal such as EACCES is not "gone".
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

bool bundleMayMove(const QString &path, const Platform::KeptFolders &keep)
{
    return whyBundleStays(path, keep).isEmpty();
}

QString whyBundleStays(const QString &path, const Platform::KeptFolders &keep)
{
    const QString clean = QDir::cleanPath(path);
    const QString shown = Platform::visibleText(clean);
    const QString name = QFileInfo(clean).fileName();
    // A bare ".app" (four characters) is rejected as a name. Shape is checked before existence,
    // and existence before what `keep` keeps.
    if (!QDir::isAbsolutePath(path) || name.size() <= 4 || !name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return QCoreApplication::translate("AppRemovalGuard", "\"%1\" is not an application bundle.").arg(shown);
    if (!existsNoFollow(clean))
        return QCoreApplication::translate("AppRemovalGuard", "\"%1\" is no longer there.").arg(shown);
    const QString reason = keep.reasonToKeep(clean);
    if (!reason.isEmpty())
        return QCoreApplication::translate("AppRemovalGuard", "\"%1\" stays where it is: %2").arg(shown, reason);
    return QString();
}

bool leftoverMayMove(const QString &path, const Platform::KeptFolders &keep)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    // A path with "..", ".", doubled or trailing slashes fails here, so the text checks below test
    // exactly the path that moves.
    if (clean != path || !existsNoFollow(clean) || !keep.reasonToKeep(clean).isEmpty())
        return false;
    const QString base = leftoverBase(clean);
    return !base.isEmpty() && reachedWithoutLinks(clean, base);
}

QString leftoverBase(const QString &path)
{
    // The first searched folder holding the path decides. Example: "/Users/a/Library/Caches/x"
    // inside a searched folder under home gives home; one outside home gives the system Library.
    const QString home = QDir::cleanPath(Platform::homeDirectory());
    const QString system = QDir::cleanPath(Platform::systemLibraryFolder());
    for (const QString &folder : AppLeftoversScanner::searchedFolders()) {
        if (isInside(path, folder))
            return isInside(folder, home) ? home : system;
    }
    return QString();
}

QString bundleBase(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    // Example: "/Applications/Foo.app" with the application folder "/Applications" gives "/".
    // Outside every application folder, "/Users/a/Downloads/Foo.app" gives "/Users/a".
    for (const QString &folder : Platform::applicationFolders()) {
        const QString candidate = QDir::cleanPath(folder);
        if (isInside(clean, candidate))
            return QFileInfo(candidate).path();
    }
    return QFileInfo(QFileInfo(clean).path()).path();
}

}
