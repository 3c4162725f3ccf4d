#include "SorvaneCLI.h"

#include "Models/Models.h"
#include "Models/RecommendedFolderCatalogue.h"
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
        sources.append(BackupSource(QUuid::createUuid(),
                                    QUrl::fromLocalFile(home + u'/' + RecommendedFolderCatalogue::relativePathFor(name)),
                                    true));
    }
    return sources;
}
