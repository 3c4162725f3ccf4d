#include "Services/FileScanner.h"

#include "Platform/DeepEnumerator.h"
#include "Platform/PathText.h"

using Platform::DeepEnumerator;

const QSet<QString> &FileScanner::skippedFolderNames()
{
    static const QSet<QString> names = {
        QStringLiteral("node_modules"), QStringLiteral(".git"),        QStringLiteral("build"),
        QStringLiteral("dist"),         QStringLiteral("cache"),       QStringLiteral(".cache"),
        QStringLiteral("DerivedData"),  QStringLiteral(".Trash"),      QStringLiteral("__pycache__"),
        QStringLiteral(".DS_Store"),
    };
    return names;
}

const QSet<QString> &FileScanner::skippedExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("dmg"), QStringLiteral("pkg"),       QStringLiteral("iso"),   QStringLiteral("tmp"),
        QStringLiteral("app"), QStringLiteral("framework"), QStringLiteral("dylib"), QStringLiteral("o"),
    };
    return extensions;
}

bool FileScanner::shouldSkip(DeepEnumerator &enumerator)
{
    const QString name = enumerator.name();
    if (name.startsWith(QLatin1Char('.')))
        return true;
    // The folder test follows a link at the end of the path, as the rule has always read: a
    // link to a "node_modules" folder is left out like the folder itself.
    const bool isDirectory = enumerator.isDirectoryFollowingLinks();
    if (isDirectory && skippedFolderNames().contains(name)) {
        enumerator.skipDescendants();
        return true;
    }
    const QString extension = Platform::pathExtension(name).toString();
    if (!extension.isEmpty() && skippedExtensions().contains(extension.toLower())) {
        if (isDirectory)
            enumerator.skipDescendants();
        return true;
    }
    return false;
}

FileScanner::ScanResult FileScanner::scan(const QList<BackupSource> &sources)
{
    ScanResult result;
    for (const BackupSource &source : sources) {
        if (!source.isEnabled)
            continue;
        DeepEnumerator enumerator(source.url.toLocalFile());
        while (enumerator.next()) {
            if (shouldSkip(enumerator))
                continue;
            if (enumerator.type() != DeepEnumerator::Type::RegularFile)
                continue;
            const std::optional<qint64> size = enumerator.fileSize();
            if (!size)
                continue; // vanished or unreadable since it was listed: not counted
            ++result.fileCount;
            result.totalBytes += *size;
        }
    }
    return result;
}

qint64 FileScanner::countFiles(const QList<BackupSource> &sources)
{
    qint64 count = 0;
    for (const BackupSource &source : sources) {
        if (!source.isEnabled)
            continue;
        DeepEnumerator enumerator(source.url.toLocalFile());
        while (enumerator.next()) {
            if (!shouldSkip(enumerator) && enumerator.type() == DeepEnumerator::Type::RegularFile)
                ++count;
        }
    }
    return count;
}
