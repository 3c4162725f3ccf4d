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

    // The one rule of which leftovers are an application's: whether scan() lists `path` for the
    // application with this identifier and name while the applications with
    // `installedBundleIDs` are installed. Judged by the name alone (the disk is not asked) and
    // without regard to letter case, as the platform compares names and identifiers: a name
    // of the application's places that no longer installed identifier carries as whole parts.
    static bool lists(const QString &path, const QString &bundleID, const QString &appName,
                      const QStringList &installedBundleIDs);

    // Why the leftover at `path`, listed for `app` by scan(), stays where it is when `app` goes
    // to the Trash while the rest of `installed` stays (`app` may be among them); empty when it
    // goes with it. It stays when another installed application lists it by lists() (a second
    // copy of `app` included: it uses every file of it), and when `app`'s bundle is only a
    // symbolic link, since the bundle it leads to stays. A full sentence naming the reason,
    // without the leftover.
    static QString reasonToStay(const QString &path, const AppInfo &app, const QList<AppInfo> &installed);

    // The folders whose direct children scan() may list: the per-user Library folders, then the
    // system-wide launch-agent and launch-daemon folders. Read anew on each call.
    static QStringList searchedFolders();
};
