/*
 * Keeps process-wide overrides for the folders where applications and the system library are
 * looked for, all behind one mutex. Each getter returns its override, or built-in paths while that
 * override is empty. Setting an empty list or string restores the default.
 */
#include "Platform/ApplicationFolders.h"

#include "Platform/SystemFolders.h"

#include <QMutex>
#include <QMutexLocker>

namespace Platform {

namespace {

struct Settings
{
    QMutex mutex;
    QStringList applicationFolders;
    QString systemLibrary;
};

Settings &settings()
{
    static Settings s;
    return s;
}

} // namespace

QStringList applicationFolders()
{
    Settings &s = settings();
    QMutexLocker lock(&s.mutex);
    // The home folder is read afresh on each call, not stored, so the default follows any change
    // to it.
    if (!s.applicationFolders.isEmpty())
        return s.applicationFolders;
    return {QStringLiteral("/Applications"), QStringLiteral("/Applications/Utilities"),
            homeDirectory() + QStringLiteral("/Applications")};
}

void setApplicationFolders(const QStringList &folders)
{
    Settings &s = settings();
    QMutexLocker lock(&s.mutex);
    s.applicationFolders = folders;
}

QString systemLibraryFolder()
{
    Settings &s = settings();
    QMutexLocker lock(&s.mutex);
    return s.systemLibrary.isEmpty() ? QStringLiteral("/Library") : s.systemLibrary;
}

void setSystemLibraryFolder(const QString &folder)
{
    Settings &s = settings();
    QMutexLocker lock(&s.mutex);
    s.systemLibrary = folder;
}

}
