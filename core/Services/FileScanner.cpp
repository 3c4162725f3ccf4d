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

FileScanner::Verdict FileScanner::verdict(DeepEnumerator &enumerator)
{
    if (shouldSkip(enumerator))
        return Verdict::PassOver;
    switch (enumerator.type()) {
    case DeepEnumerator::Type::Directory:
        return enumerator.folderError() == 0 ? Verdict::Folder : Verdict::CannotEnter;
    case DeepEnumerator::Type::SymbolicLink:
        return enumerator.isDirectoryFollowingLinks() ? Verdict::Folder : Verdict::Copy;
    case DeepEnumerator::Type::Other:
        return Verdict::NotAFile;
    case DeepEnumerator::Type::RegularFile:
    case DeepEnumerator::Type::Unknown: // the copy then meets whatever keeps it from examining it
        break;
    }
    return Verdict::Copy;
}

FileScanner::ScanResult FileScanner::walk(const QList<BackupSource> &sources, bool readSizes,
                                          const std::optional<Platform::FileIdentity> &keepOutOf)
{
    ScanResult result;
    for (const BackupSource &source : sources) {
        if (!source.isEnabled)
            continue;
        DeepEnumerator enumerator(source.url.toLocalFile());
        if (keepOutOf)
            enumerator.exclude(*keepOutOf);
        while (enumerator.next()) {
            switch (verdict(enumerator)) {
            case Verdict::Copy:
                if (readSizes) {
                    const std::optional<qint64> size = enumerator.fileSize();
                    if (!size) {
                        ++result.passedOverCount; // gone or out of reach: the copy fails on it too
                        break;
                    }
                    result.totalBytes += *size;
                }
                ++result.fileCount;
                break;
            case Verdict::PassOver:
            case Verdict::CannotEnter:
            case Verdict::NotAFile:
                ++result.passedOverCount;
                break;
            case Verdict::Folder:
                break;
            }
        }
    }
    return result;
}

FileScanner::ScanResult FileScanner::scan(const QList<BackupSource> &sources)
{
    return walk(sources, true, std::nullopt);
}

FileScanner::ScanResult FileScanner::countItems(const QList<BackupSource> &sources,
                                                const std::optional<Platform::FileIdentity> &keepOutOf)
{
    return walk(sources, false, keepOutOf);
}
