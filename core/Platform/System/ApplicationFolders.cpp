#include "Platform/System/ApplicationFolders.h"

#include "Platform/Locks/LockedValue.h"
#include "Platform/System/SystemFolders.h"

namespace Platform {

namespace {

struct Settings
{
    LockedValue<QStringList> applicationFolders;
    LockedValue<QString> systemLibrary;
};

Settings &settings()
{
    static Settings s;
    return s;
}

} // namespace

QStringList applicationFolders()
{
    const QStringList set = settings().applicationFolders.get();
    if (!set.isEmpty())
        return set;
    return {QStringLiteral("/Applications"), QStringLiteral("/Applications/Utilities"),
            homeDirectory() + QStringLiteral("/Applications")};
}

void setApplicationFolders(const QStringList &folders)
{
    settings().applicationFolders.set(folders);
}

QString systemLibraryFolder()
{
    const QString set = settings().systemLibrary.get();
    return set.isEmpty() ? QStringLiteral("/Library") : set;
}

void setSystemLibraryFolder(const QString &folder)
{
    settings().systemLibrary.set(folder);
}

}
