/*
 * Gives each entry of a source walk its verdict (copied, passed over, or walked into) and totals
 * those verdicts into an estimate. walkSources() walks each enabled source either with one
 * DeepEnumerator on the calling thread or with ParallelEnumerator. In the parallel walk, each
 * worker index adds into its own Share, and the shares are summed after the walk, so no count is
 * written by two threads. verdict() applies shouldSkip() first, which may also keep the walk out
 * of a folder, and count() turns the verdict into file, byte, skipped and reusable totals. The
 * public entry points differ only in whether sizes are read, which folder is kept out, and which
 * earlier copies are consulted.
 */
#include "Services/FileScanner.h"

#include "Platform/Files/EarlierCopy.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "Platform/Walks/ParallelEnumerator.h"

#include <optional>
#include <vector>

using Platform::DeepEnumerator;
using Platform::WalkEntry;

namespace {

// One thread's share of the counts, on a cache line of its own: threads adding to neighbouring
// counts would otherwise keep taking the line from each other. Each thread looks at the earlier
// copy on its own, too.
struct alignas(64) Share
{
    FileScanner::ScanResult result;
    std::optional<Platform::EarlierCopy> earlier;
};

}

const QSet<QString> &FileScanner::skippedFolderNames()
{
    static const QSet<QString> names = {
        QStringLiteral("node_modules"), QStringLiteral(".git"),   QStringLiteral("build"),
        QStringLiteral("dist"),         QStringLiteral("cache"),  QStringLiteral(".cache"),
        QStringLiteral("DerivedData"),  QStringLiteral(".Trash"), QStringLiteral("__pycache__"),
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
    // A hidden name is passed over whatever its kind, before either list is looked at.
    if (name.startsWith(QLatin1Char('.')))
        return true;
    // The folder test follows a link at the end of the path, as the rule has always read: a
    // link to a "node_modules" folder is left out like the folder itself.
    const bool isDirectory = entry.isDirectoryFollowingLinks();
    if (isDirectory && skippedFolderNames().contains(name)) {
        // Keeping the walk out of the folder makes the whole folder one passed-over item in
        // count(), however much it holds.
        entry.skipDescendants();
        return true;
    }
    const QString extension = Platform::pathExtension(name).toString();
    // The extension is compared lower-cased against the list, and a folder whose extension is
    // listed, such as one ending in ".app", is left out with its contents.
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
    case Platform::EntryType::folder:
        // A folder the walk could not open (nonzero folderError) is reported as CannotEnter rather
        // than walked.
        return entry.folderError() == 0 ? Verdict::Folder : Verdict::CannotEnter;
    case Platform::EntryType::link:
        // A link to a folder counts nothing and is not followed; any other link is copied as the
        // link itself.
        return entry.isDirectoryFollowingLinks() ? Verdict::Folder : Verdict::Copy;
    case Platform::EntryType::other:
        return Verdict::NotAFile;
    case Platform::EntryType::file:
    case Platform::EntryType::unknown: // the copy then meets whatever keeps it from examining it
        break;
    }
    return Verdict::Copy;
}

namespace {

// What one entry adds to the counts.
void count(WalkEntry &entry, bool readSizes, FileScanner::ScanResult &result, Platform::EarlierCopy *earlier)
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
            // A link's earlier copy is a link, which takes next to nothing.
            if (earlier && entry.type() != Platform::EntryType::link)
                result.reusableBytes =
                    ByteSum::add(result.reusableBytes,
                                 earlier->reusableBytes(entry.nativeRelativeFolder(), entry.nativeName()));
        }
        // Without readSizes (countItems) each Copy verdict counts as a file with no size read, so
        // totalBytes and reusableBytes stay 0.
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
                                                 const std::optional<Platform::FileIdentity> &keepOutOf, Walk walk,
                                                 const QList<int> &earlierCopies)
{
    ScanResult result;
    // `i` indexes the full list, disabled sources included, so earlierCopies[i] stays matched to
    // its source even when some are skipped.
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const BackupSource &source = sources.at(i);
        if (!source.isEnabled)
            continue;
        const QString root = source.url.toLocalFile();
        // A missing entry reads as -1, meaning no earlier copy, so `earlierCopies` may be shorter
        // than `sources` or empty.
        const int earlierCopy = earlierCopies.value(i, -1);
        if (walk == Walk::Sequential) {
            DeepEnumerator enumerator(root);
            if (keepOutOf)
                enumerator.exclude(*keepOutOf);
            std::optional<Platform::EarlierCopy> earlier;
            if (earlierCopy >= 0)
                earlier.emplace(earlierCopy);
            while (enumerator.next())
                count(enumerator, readSizes, result, earlier ? &*earlier : nullptr);
            continue;
        }
        // One Share per possible worker, indexed by the worker number the callback receives, so
        // that number must stay below maxWorkers().
        std::vector<Share> shares(size_t(Platform::ParallelEnumerator::maxWorkers()));
        if (earlierCopy >= 0) {
            for (Share &share : shares)
                share.earlier.emplace(earlierCopy);
        }
        Platform::ParallelEnumerator::walk(root, keepOutOf, [&shares, readSizes](WalkEntry &entry, int worker) {
            Share &share = shares[size_t(worker)];
            count(entry, readSizes, share.result, share.earlier ? &*share.earlier : nullptr);
        });
        // Summed only after walk() returns, when no worker writes any more; shares of workers that
        // met no entry add zeros.
        for (const Share &share : shares) {
            result.fileCount += share.result.fileCount;
            result.totalBytes = ByteSum::add(result.totalBytes, share.result.totalBytes);
            result.passedOverCount += share.result.passedOverCount;
            result.reusableBytes = ByteSum::add(result.reusableBytes, share.result.reusableBytes);
        }
    }
    return result;
}

FileScanner::ScanResult FileScanner::scan(const QList<BackupSource> &sources, Walk walk)
{
    return walkSources(sources, true, std::nullopt, walk);
}

FileScanner::ScanResult FileScanner::scan(const QList<BackupSource> &sources, const QList<int> &earlierCopies,
                                          Walk walk)
{
    return walkSources(sources, true, std::nullopt, walk, earlierCopies);
}

FileScanner::ScanResult FileScanner::countItems(const QList<BackupSource> &sources,
                                                const std::optional<Platform::FileIdentity> &keepOutOf, Walk walk)
{
    // Sizes are not read, and the walk keeps out of `keepOutOf`, so the backup's own folder is
    // never counted if it lies inside a source.
    return walkSources(sources, false, keepOutOf, walk);
}
