#include "SorvaneCLI.h"

#include "Models/Models.h"
#include "Platform/SystemFolders.h"

#include <QUuid>

namespace {

// A stored name becomes a path below the home folder; a name that is empty, "." or "..", or that
// holds a "/", could point a backup at the home folder itself or outside it.
bool isUsableFolderName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

}

QList<BackupSource> SorvaneCLI::protectedSources(const AppConfiguration &configuration)
{
    QList<BackupSource> sources = configuration.customSources;
    const QString home = Platform::homeDirectory();
    for (const QString &name : configuration.enabledRecommendedFolders) {
        if (!isUsableFolderName(name))
            continue;
        const QString relativePath = name == u"Photos Library"
                                         ? QStringLiteral("Pictures/Photos Library.photoslibrary")
                                         : name;
        sources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(home + u'/' + relativePath), true));
    }
    return sources;
}

