#include "Platform/System/SystemFolders.h"

#include "Platform/Text/PathText.h"

#include <QDir>
#include <QStandardPaths>

namespace Platform {

QString homeDirectory()
{
    const QByteArray home = qgetenv("HOME");
    return withoutTrailingSlashes(home.isEmpty() ? QDir::homePath() : QString::fromLocal8Bit(home));
}

QString sorvaneDataFolder()
{
    // Read on every call: tests (and the tool) may point HOME and XDG_DATA_HOME elsewhere
    // before the stores are first created.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = homeDirectory() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Sorvane");
}

}
