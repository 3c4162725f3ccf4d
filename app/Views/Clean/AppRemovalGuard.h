#pragma once

#include <QString>

namespace Platform {
class KeptFolders;
}

// The last look at a path before the application manager asks to move it to the Trash. The
// paths come from a scan that may be minutes old, so the disk is asked again; whatever fails a
// check is not offered. The move itself checks again (Platform::moveToTrashWithin), since
// the question may stay open for a long time.
namespace AppRemovalGuard {

// An application bundle: an absolute path to an item that exists (a link counts as itself)
// and whose name ends in ".app", which neither is, holds nor lies inside a folder `keep` keeps.
bool bundleMayMove(const QString &path, const Platform::KeptFolders &keep);
// Why the bundle at `path` may not move, as one sentence that names it; empty when it may.
QString whyBundleStays(const QString &path, const Platform::KeptFolders &keep);
// Whether nothing at all is at `path` any more, as the system tells it (ENOENT; a link counts as
// itself): another program moved it. Any other failure to look is not that.
bool isGone(const QString &path);

// A leftover: strictly inside one of the folders the leftover scanner searches, reached from
// the home folder (or the system Library) without a symbolic link on the way, and neither is,
// holds nor lies inside a folder `keep` keeps.
bool leftoverMayMove(const QString &path, const Platform::KeptFolders &keep);

// The folder a leftover was found from, which its move starts at: the home folder, or the
// system Library for the system's own folders; empty for a path in no searched folder.
QString leftoverBase(const QString &path);

// Where an application bundle's move starts: the folder holding the application folder the
// bundle was found in (for a bundle in no application folder, the folder above its own). The
// application folder is then opened like every folder below the start, never through a link:
// one swapped for a link to another folder while the question was open leads nowhere else.
QString bundleBase(const QString &path);

}
