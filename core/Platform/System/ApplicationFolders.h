#pragma once

#include <QString>
#include <QStringList>

// Where installed applications and the system-wide Library live. On macOS these are fixed
// places; they are settings here so that tests (and a Linux build) can point them at fixture
// folders. Every function is safe to call from any thread.
namespace Platform {

// The folders searched for application bundles, in search order: "/Applications",
// "/Applications/Utilities", then the user's own "Applications" folder in the home folder
// (resolved at each call, so a changed HOME is honoured).
QStringList applicationFolders();
// Replaces the search folders; an empty list restores the defaults.
void setApplicationFolders(const QStringList &folders);

// The system-wide Library folder ("/Library"), home of the launch agents and daemons
// installed for all users.
QString systemLibraryFolder();
// Replaces it; an empty text restores "/Library".
void setSystemLibraryFolder(const QString &folder);

}
