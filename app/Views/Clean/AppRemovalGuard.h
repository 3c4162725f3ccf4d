#pragma once

#include <QString>
#include <QStringList>

// The last look at a path before the application manager moves it to the Trash. The paths come
// from a scan that may be minutes old, so the disk is asked again; whatever fails a check is
// left where it is.
namespace AppRemovalGuard {

// An application bundle: an absolute path to an item that exists (a link counts as itself)
// and whose name ends in ".app", which is neither the home folder, one of `protectedFolders`,
// nor a folder holding either.
bool bundleMayMove(const QString &path, const QStringList &protectedFolders);

// A leftover: strictly inside one of the folders the leftover scanner searches, reached from
// the home folder (or the system Library) without a symbolic link on the way, and neither the
// home folder, one of `protectedFolders`, nor a folder holding either.
bool leftoverMayMove(const QString &path, const QStringList &protectedFolders);

}
