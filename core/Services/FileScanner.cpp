#include "Services/FileScanner.h"

#include "Platform/ByteSum.h"
#include "Platform/DeepEnumerator.h"
#include "Platform/ParallelEnumerator.h"
#include "Platform/PathText.h"

#include <vector>

using Platform::DeepEnumerator;
using Platform::WalkEntry;

namespace {

// One thread's share of the counts, on a cache line of its own: threads adding to neighbouring
// counts would otherwise keep taking the line from each other.
struct alignas(64) Share
{
    FileScanner::ScanResult result;
};

}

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

bool FileScanner::shouldSkip(WalkEntry &entry)
{
    const QString name = entry.name();
    if (name.startsWith(QLatin1Char('.')))
        return true;
    // The folder test follows a link at the end of the path, as the rule has always read: a
    // link to a "node_modules" folder is left out like the folder itself.
    const bool isDirectory = entry.isDirectoryFollowingLinks();
    if (isDirectory && skippedFolderNames().contains(name)) {
        entry.skipDescendants();
        return true;
    }
    const QString extension = Platform::pathExtension(name).toString();
    if (!extension.isEmpty() && skippedExtensions().contains(extension.toLower())) {
        if (isDirectory)
            entry.skipDescendants();
        return true;
    }
    return false;
}

FileScanner::Verdict FileScanner::verdict(WalkEntry &entry)
{
    if (shouldSkip(entry))
        return Verdict::PassOver;
    switch (entry.type()) {
    case WalkEntry::Type::Directory:
        return entry.folderError() == 0 ? Verdict::Folder : Verdict::CannotEnter;
    case WalkEntry::Type::SymbolicLink:
        return entry.isDirectoryFollowingLinks() ? Verdict::Folder : Verdict::Copy;
    case WalkEntry::Type::Other:
        return Verdict::NotAFile;
    case WalkEntry::Type::RegularFile:
    case WalkEntry::Type::Unknown: // the copy then meets whatever keeps it from examining it
        break;
    }
    return Verdict::Copy;
}

namespace {

// What one entry adds to the counts.
void count(WalkEntry &entry, bool readSizes, FileScanner::ScanResult &result)
{
    switch (FileScanner::verdict(entry)) {
    case FileScanner::Verdict::Copy:
        if (readSizes) {
            const std::optional<qint64> size = entry.fileSize();
            if (!size) {
                ++result.passedOverCount; // gone or out of reach: the copy fails on it too
                break;
            }
            result.totalBytes = ByteSum::add(result.totalBytes, *size);
        }
        ++result.fileCount;
        break;
    case FileScanner::Verdict::PassOver:
    case FileScanner::Verdict::CannotEnter:
    case FileScanner::Verdict::NotAFile:
        ++result.passedOverCount;
        break;
    case FileScanner::Verdict::Folder:
        break;
    }
}

}

FileScanner::ScanResult FileScanner::walkSources(const QList<BackupSource> &sources, bool readSizes,
                                                 const std::optional<Platform::FileIdentity> &keepOutOf, Walk walk)
{
    ScanResult result;
    for (const BackupSource &source : sources) {
        if (!source.isEnabled)
            continue;
        const QString root = source.url.toLocalFile();
        if (walk == Walk::Sequential) {
            DeepEnumerator enumerator(root);
            if (keepOutOf)
                enumerator.exclude(*keepOutOf);
            while (enumerator.next())
                count(enumerator, readSizes, result);
            continue;
        }
        std::vector<Share> shares(size_t(Platform::ParallelEnumerator::maxWorkers()));
        Platform::ParallelEnumerator::walk(root, keepOutOf, [&shares, readSizes](WalkEntry &entry, int worker) {
            count(entry, readSizes, shares[size_t(worker)].result);
        });
        for (const Share &share : shares) {
            result.fileCount += share.result.fileCount;
            result.totalBytes = ByteSum::add(result.totalBytes, share.result.totalBytes);
            result.passedOverCount += share.result.passedOverCount;
        }
    }
    return result;
}

FileScanner::ScanResult FileScanner::scan(const QList<BackupSource> &sources, Walk walk)
{
    return walkSources(sources, true, std::nullopt, walk);
}

FileScanner::ScanResult FileScanner::countItems(const QList<BackupSource> &sources,
                                                const std::optional<Platform::FileIdentity> &keepOutOf, Walk walk)
{
    return walkSources(sources, false, keepOutOf, walk);
}
