/*
 * Keeps two process-wide settings, each under its own lock, that replace the application search
 * folders and the system Library folder; each getter falls back to the fixed places whenever its
 * setting is empty.
 */
#include "Platform/System/ApplicationFolders.h"

#include "Platform/System/LockedValue.h"
#include "Platform/System/SystemFolders.h"

namespace Platform {

namespace {

struct FolderSettings
{
    LockedValue<QStringList> applicationFolders;
    LockedValue<QString> systemLibrary;
};

FolderSettings &folderSettings()
{
    // Function-local static, created on first use.
    static FolderSettings s;
    return s;
}

} // namespace

QStringList applicationFolders()
{
    const QStringList set = folderSettings().applicationFolders.get();
    if (!set.isEmpty())
        return set;
    // Built anew at each call, so the home folder part follows the current home directory.
    return {QStringLiteral("/Applications"), QStringLiteral("/Applications/Utilities"),
            homeDirectory() + QStringLiteral("/Applications")};
}

void setApplicationFolders(const QStringList &folders)
{
    folderSettings().applicationFolders.set(folders);
}

QString systemLibraryFolder()
{
    const QString set = folderSettings().systemLibrary.get();
    return set.isEmpty() ? QStringLiteral("/Library") : set;
}

void setSystemLibraryFolder(const QString &folder)
{
    folderSettings().systemLibrary.set(folder);
}

}
