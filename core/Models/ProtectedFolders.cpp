/*
 * Turns a stored configuration into folder lists and folder matches. Recommended names become
 * paths below the home folder through the catalogue, after one shared filter drops names that
 * could reach the home folder itself or leave it. Folders are compared on disk when both are local
 * files, otherwise by cleaned URL. The three public functions read only the configuration they are
 * given and keep no state between calls.
 */
#include "Models/ProtectedFolders.h"

#include "Models/RecommendedFolderCatalogue.h"
#include "Platform/Folders/FolderIdentity.h"
#include "Platform/System/SystemFolders.h"

#include <QUuid>

namespace ProtectedFolders {

namespace {

bool isUsableFolderName(const QString &name)
{
    // Checks the stored name, not the catalogue path it maps to, so "Photos Library" passes even
    // though its path "Pictures/Photos Library.photoslibrary" holds a "/".
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

bool sameFolder(const QUrl &a, const QUrl &b)
{
    if (a.isLocalFile() && b.isLocalFile())
        return Platform::isSameFolder(a.toLocalFile(), b.toLocalFile());
    const auto key = [](const QUrl &url) {
        return url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    };
    return key(a) == key(b);
}

}

QUrl recommendedFolderUrl(const QString &name)
{
    return QUrl::fromLocalFile(Platform::homeDirectory() + u'/' + RecommendedFolderCatalogue::relativePathFor(name));
}

QList<BackupSource> sources(const AppConfiguration &configuration)
{
    QList<BackupSource> out = configuration.customSources;
    // Custom sources come first, the same order alreadyBackedUp scans in.
    for (const QString &name : configuration.enabledRecommendedFolders) {
        if (isUsableFolderName(name))
            out.append(BackupSource(QUuid::createUuid(), recommendedFolderUrl(name), true));
    }
    return out;
}

Kept keptFolders(const AppConfiguration &configuration)
{
    Kept kept;
    for (const QString &name : configuration.enabledRecommendedFolders) {
        if (isUsableFolderName(name))
            kept.backedUp << recommendedFolderUrl(name).toLocalFile();
    }
    for (const BackupSource &source : configuration.customSources)
        kept.backedUp << source.url.toLocalFile();
    if (configuration.selectedDestination)
        kept.destination = configuration.selectedDestination->path();
    return kept;
}

std::optional<Match> alreadyBackedUp(const AppConfiguration &configuration, const QUrl &url)
{
    for (const BackupSource &source : configuration.customSources) {
        if (sameFolder(source.url, url))
            return Match{source.url, QString()};
    }
    // Unusable names are skipped here too, so a name that sources leaves out can never be reported
    // as a match.
    for (const QString &name : configuration.enabledRecommendedFolders) {
        if (!isUsableFolderName(name))
            continue;
        const QUrl folder = recommendedFolderUrl(name);
        if (sameFolder(folder, url))
            return Match{folder, name};
    }
    return std::nullopt;
}

}
