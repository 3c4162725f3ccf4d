#include "Platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

bool moveToTrash(const QString &path, QString *trashedPath, QString *error)
{
    const QFileInfo info(path);
    // exists() follows links; a dangling link is still an item to trash.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        if (error)
            *error = QStringLiteral("\"%1\" does not exist.").arg(path);
        return false;
    }
#ifdef Q_OS_LINUX
    // Without the data folder, Qt builds the home Trash relative to the working folder and the
    // item is lost to the file browser; refuse rather than misplace it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) {
        if (error)
            *error = QStringLiteral("Cannot move \"%1\" to the Trash: the data folder \"%2\" cannot be made.")
                         .arg(path, dataHome);
        return false;
    }
#endif
    QFile file(path);
    if (!file.moveToTrash()) {
        if (error) {
            const QString reason = file.errorString();
            *error = QStringLiteral("Cannot move \"%1\" to the Trash: %2")
                         .arg(path, reason.isEmpty() ? QStringLiteral("unknown error") : reason);
        }
        return false;
    }
    if (trashedPath)
        *trashedPath = file.fileName();
    return true;
}

}
