#pragma once

#include "Models/AppInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finds the files an application keeps (or left behind) in the Library folders: preferences,
// caches, support folders, containers, saved state, web data, scripts, launch agents and
// daemons. Only reads the file system. Everything found goes to the Trash with the
// application, so a Library folder reached through a symbolic link (the Library itself
// included) is not looked into; a leftover that is itself a link is listed as the link.
class AppLeftoversScanner
{
public:
    AppLeftoversScanner() = delete;

    // The leftovers of the application with this bundle identifier and display name, largest
    // first (equal sizes in the order found). Blocks while folders are sized, so run it off
    // the main thread; safe to run several at once. Never fails: nothing found is an empty
    // list. An identifier or name that is empty, "." or "..", or holds "/" or a NUL names no
    // location, and neither does an identifier of fewer than two dot-separated parts ("com"):
    // without a usable identifier only the support folder named after the application is
    // looked for. `installedBundleIDs` are the identifiers of every installed application
    // (this one's may be among them): a name that another of them carries more closely, as
    // whole dot-separated parts in any letter case, is that application's and is never
    // offered here.
    static QList<AppLeftover> scan(const QString &bundleID, const QString &appName,
                                   const QStringList &installedBundleIDs = {});

    // Whether scan() for the application with this identifier and name would list `path`,
    // judged by its name alone (the disk is not asked), without regard to letter case: the
    // platform compares names and identifiers so. Tells whether a leftover found for one
    // application is also another installed application's, such as a second copy of it.
    static bool wouldClaim(const QString &path, const QString &bundleID, const QString &appName);

    // The folders whose direct children scan() may list: the per-user Library folders, then the
    // system-wide launch-agent and launch-daemon folders. Read anew on each call.
    static QStringList searchedFolders();
};
