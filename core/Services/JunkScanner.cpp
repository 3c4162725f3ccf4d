#include "Services/JunkScanner.h"

#include "Platform/Files/OpenFolder.h"
#include "Platform/Folders/KeptFolders.h"
#include "Platform/Folders/MountsBelow.h"
#include "Platform/Folders/Trash.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/FolderListing.h"

#include <QtConcurrent>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

const QStringList &developerPaths()
{
    static const QStringList paths = {
        QStringLiteral("/Library/Developer/Xcode/DerivedData"),
        QStringLiteral("/Library/Developer/Xcode/Archives"),
        QStringLiteral("/Library/Developer/Xcode/iOS DeviceSupport"),
        QStringLiteral("/Library/Developer/Xcode/watchOS DeviceSupport"),
        QStringLiteral("/Library/Developer/Xcode/visionOS DeviceSupport"),
        QStringLiteral("/Library/Developer/CoreSimulator/Caches"),
    };
    return paths;
}

// Firefox's Profiles folder is deliberately absent: it holds the user's bookmarks, passwords
// and history, not a cache. Firefox's real cache is the Caches entry.
const QStringList &browserPaths()
{
    static const QStringList paths = {
        QStringLiteral("/Library/Caches/com.apple.Safari"),
        QStringLiteral("/Library/Application Support/Google/Chrome/Default/Cache"),
        QStringLiteral("/Library/Application Support/Google/Chrome/Default/Code Cache"),
        QStringLiteral("/Library/Caches/Firefox"),
        QStringLiteral("/Library/Caches/com.microsoft.edgemac"),
        QStringLiteral("/Library/Application Support/BraveSoftware/Brave-Browser/Default/Cache"),
    };
    return paths;
}

const QString kCachesPath = QStringLiteral("/Library/Caches");
const QString kTrashId = QStringLiteral("trash");

// Largest total first; equal totals keep their order.
void largestFirst(QList<JunkScanner::CompactCategory> &categories)
{
    std::stable_sort(categories.begin(), categories.end(),
                     [](const JunkScanner::CompactCategory &a, const JunkScanner::CompactCategory &b) {
                         return a.totalBytes() > b.totalBytes();
                     });
}

// Whether a move of the item `name` of the open `folder` (whose path is `folderPath`) to the
// Trash would be refused for a mount — it is a mount point, holds one, or its mounts cannot be
// known: such an item frees nothing, so nothing of it is reclaimable.
bool heldByAMount(const Platform::OpenFolder &folder, const QString &folderPath, const QString &name)
{
    return folder.isOpen() && Platform::MountsBelow::keepsItem(folder.descriptor(), folderPath, name);
}

// The browser entries that sit directly in the Caches folder: "User Caches" leaves them to
// "Browser Caches" so that no byte is counted in both.
QStringList browserEntriesInCaches()
{
    QStringList names;
    for (const QString &p : browserPaths()) {
        if (p.startsWith(kCachesPath + u'/') && p.indexOf(u'/', kCachesPath.size() + 1) < 0)
            names << p.mid(kCachesPath.size() + 1);
    }
    return names;
}

// Each chosen item's size with every file it shares with a chosen item before it left out, so
// that the sizes add up to what the chosen items hold together; 0 for an item not chosen, and
// for one the guard holds, which reclaims nothing.
template <class Items, class IsChosen>
QList<qint64> sizesOfChosen(const Items &items, const QList<JunkCategory::SharedFile> &shared, IsChosen isChosen)
{
    const auto counts = [&](qsizetype i) { return !items.at(i).held && isChosen(i); };
    QList<qint64> sizes(items.size(), 0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (counts(i))
            sizes[i] = items.at(i).sizeBytes;
    }
    for (const JunkCategory::SharedFile &file : shared) {
        bool counted = false;
        for (qsizetype at : file.entries) {
            if (!counts(at))
                continue;
            if (counted)
                sizes[at] -= file.size;
            counted = true;
        }
    }
    return sizes;
}

// What the items that are not held hold together, each shared file once.
template <class Items>
qint64 reclaimable(const Items &items, const QList<JunkCategory::SharedFile> &shared)
{
    qint64 total = 0;
    for (const qint64 size : sizesOfChosen(items, shared, [](qsizetype) { return true; }))
        total = ByteSum::add(total, size);
    return total;
}

// sizesOfChosen() of each category, `isChosen(category, item)` telling the chosen items, with
// a file that items of several categories hold counted for the first chosen one only.
template <class Category, class IsChosen>
QList<QList<qint64>> sizesOfChosenTogether(const QList<Category> &categories, IsChosen isChosen)
{
    QList<QList<qint64>> out;
    out.reserve(categories.size());
    QSet<Platform::FileIdentity> counted;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const Category &category = categories.at(c);
        const auto counts = [&](qsizetype i) { return !category.items.at(i).held && isChosen(c, i); };
        QList<qint64> sizes =
            sizesOfChosen(category.items, category.shared, [&](qsizetype i) { return isChosen(c, i); });
        for (const JunkCategory::SharedFile &file : category.elsewhere) {
            // Within the category it counts for the first chosen item that holds it.
            const auto first = std::find_if(file.entries.cbegin(), file.entries.cend(), counts);
            if (first == file.entries.cend())
                continue;
            if (counted.contains(file.identity))
                sizes[*first] -= file.size;
            else
                counted.insert(file.identity);
        }
        out.append(std::move(sizes));
    }
    return out;
}

template <class Category>
qint64 reclaimableTogether(const QList<Category> &categories)
{
    qint64 total = 0;
    for (const QList<qint64> &sizes : sizesOfChosenTogether(categories, [](qsizetype, qsizetype) { return true; }))
        for (const qint64 size : sizes)
            total = ByteSum::add(total, size);
    return total;
}

// The files of `files` that the items that remain hold, given each old item's new index (or -1
// when it is gone), each with the items that hold it: one that fewer than `fewest` remaining
// items hold is left out. Given files of measured entries and each entry's item index, it gives
// the items' files.
QList<JunkCategory::SharedFile> remapFiles(const QList<JunkCategory::SharedFile> &files,
                                           const QList<qsizetype> &newIndex, qsizetype fewest)
{
    QList<JunkCategory::SharedFile> out;
    for (const JunkCategory::SharedFile &file : files) {
        JunkCategory::SharedFile kept{file.size, {}, file.identity};
        for (qsizetype old : file.entries) {
            if (newIndex.at(old) >= 0)
                kept.entries.append(newIndex.at(old));
        }
        std::sort(kept.entries.begin(), kept.entries.end());
        if (kept.entries.size() >= fewest)
            out.append(std::move(kept));
    }
    return out;
}

// The shared files of the items that remain: one that fewer than two of them hold is shared no
// more.
QList<JunkCategory::SharedFile> remapShared(const QList<JunkCategory::SharedFile> &shared,
                                            const QList<qsizetype> &newIndex)
{
    return remapFiles(shared, newIndex, 2);
}

// Every file with several names that the items that remain hold, shared among them or not:
// what another category may hold too.
QList<JunkCategory::SharedFile> remapLinked(const Platform::DeepSizeWalk::Shares &measured,
                                            const QList<qsizetype> &newIndex)
{
    return remapFiles(measured.shared, newIndex, 1) + remapFiles(measured.linkedInOne, newIndex, 1);
}

// The measured entries `names` of `folder` that hold at least one byte, as items, largest first
// (a stable sort: equal sizes keep the given order), with the files they share.
JunkScanner::CompactCategory sizedItems(const QString &folder, QStringList names,
                                        const Platform::DeepSizeWalk::Shares &measured, const QList<bool> &held)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (measured.sizes.at(i) >= 1)
            order.append(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return measured.sizes.at(a) > measured.sizes.at(b); });
    JunkScanner::CompactCategory found;
    found.items.reserve(order.size());
    QList<qsizetype> newIndex(names.size(), -1);
    for (qsizetype at : order) {
        newIndex[at] = found.items.size();
        found.items.append({folder, std::move(names[at]), measured.sizes.at(at), held.at(at)});
    }
    found.shared = remapShared(measured.shared, newIndex);
    found.elsewhere = remapLinked(measured, newIndex);
    return found;
}

}

JunkItem::JunkItem(const QUrl &url, qint64 sizeBytes) : id(QUuid::createUuid()), sizeBytes(sizeBytes)
{
    const QString path = Platform::withoutTrailingSlashes(Platform::localPath(url));
    const qsizetype slash = path.lastIndexOf(u'/');
    m_folder = path.left(qMax<qsizetype>(slash, 0));
    m_name = path.mid(slash + 1);
}

JunkItem::JunkItem(const QString &folder, const QString &name, qint64 sizeBytes, bool held)
    : id(QUuid::createUuid())
    , sizeBytes(sizeBytes)
    , held(held)
    , m_folder(folder)
    , m_name(name)
{
}

QString JunkItem::path() const
{
    return m_folder + u'/' + m_name;
}

QUrl JunkItem::url() const
{
    return QUrl::fromLocalFile(path());
}

QString JunkItem::formattedSize() const
{
    return Platform::formatByteCount(sizeBytes);
}

JunkCategory::JunkCategory(const QString &id, const QString &title, const QString &icon, const QList<JunkItem> &items,
                           const QList<SharedFile> &shared, const QList<SharedFile> &elsewhere)
    : id(id)
    , title(title)
    , icon(icon)
    , items(items)
    , shared(shared)
    , elsewhere(elsewhere)
{
}

qint64 JunkCategory::totalBytes() const
{
    return reclaimable(items, shared);
}

JunkCategory JunkCategory::without(const QSet<QUuid> &ids) const
{
    QList<JunkItem> remaining;
    remaining.reserve(items.size());
    QList<qsizetype> newIndex(items.size(), -1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (ids.contains(items.at(i).id))
            continue;
        newIndex[i] = remaining.size();
        remaining.append(items.at(i));
    }
    return JunkCategory(id, title, icon, remaining, remapShared(shared, newIndex), remapFiles(elsewhere, newIndex, 1));
}

QString JunkCategory::formattedSize() const
{
    return Platform::formatByteCount(totalBytes());
}

QString JunkScanner::CompactItem::path() const
{
    return folder + u'/' + name;
}

qint64 JunkScanner::CompactCategory::totalBytes() const
{
    return reclaimable(items, shared);
}

JunkCategory JunkScanner::CompactCategory::expanded() const
{
    QList<JunkItem> full;
    full.reserve(items.size());
    for (const CompactItem &item : items)
        full << JunkItem(item.folder, item.name, item.sizeBytes, item.held);
    return JunkCategory(id, title, icon, full, shared, elsewhere);
}

qint64 JunkScanner::totalBytes(const QList<JunkCategory> &categories)
{
    return reclaimableTogether(categories);
}

qint64 JunkScanner::totalBytes(const QList<CompactCategory> &categories)
{
    return reclaimableTogether(categories);
}

QList<QList<qint64>> JunkScanner::sizesCountedOnce(const QList<JunkCategory> &categories, const QSet<QUuid> &ids)
{
    return sizesOfChosenTogether(categories, [&](qsizetype c, qsizetype i) {
        return ids.contains(categories.at(c).items.at(i).id);
    });
}

QList<QList<qint64>> JunkScanner::sizesCountedOnce(const QList<CompactCategory> &categories,
                                                   const QList<QList<bool>> &chosen)
{
    return sizesOfChosenTogether(categories, [&](qsizetype c, qsizetype i) { return chosen.value(c).value(i); });
}

QFuture<QList<JunkCategory>> JunkScanner::scan()
{
    return QtConcurrent::run([] { return scanSync(); });
}

QList<JunkCategory> JunkScanner::scanSync()
{
    return scanSync(Platform::homeDirectory());
}

QList<JunkCategory> JunkScanner::scanSync(const QString &home, const Platform::KeptFolders *keep)
{
    QList<CompactCategory> compact = scanCompactSync(home);
    if (keep)
        holdKept(compact, home, *keep);
    QList<JunkCategory> found;
    for (const CompactCategory &c : std::as_const(compact))
        found << c.expanded();
    return found;
}

QFuture<JunkCategory> JunkScanner::measureTrash()
{
    return QtConcurrent::run([] {
        QList<CompactCategory> alone{scanTrash()};
        findSharedAcross(alone);
        return alone.first().expanded();
    });
}

QFuture<QList<JunkScanner::CompactCategory>> JunkScanner::scanCompact()
{
    return QtConcurrent::run([] { return scanCompactSync(Platform::homeDirectory()); });
}

QList<JunkScanner::CompactCategory> JunkScanner::scanCompactSync(const QString &homePath)
{
    const QString home = Platform::withoutTrailingSlashes(homePath);
    QList<CompactCategory> found;
    for (CompactCategory c : {scanUserCaches(home), scanUserLogs(home), scanXcode(home), scaniOSBackups(home),
                              scanBrowserCaches(home), scanTrash()}) {
        if (!c.items.isEmpty())
            found << std::move(c);
    }
    findSharedAcross(found);
    largestFirst(found);
    return found;
}

QList<JunkScanner::CompactCategory> JunkScanner::scanLibraryJunkSync(const QString &homePath,
                                                                     const Platform::KeptFolders *keep)
{
    const QString home = Platform::withoutTrailingSlashes(homePath);
    QList<CompactCategory> found{topLevelItems(home + kCachesPath, home),
                                 topLevelItems(home + QStringLiteral("/Library/Logs"), home),
                                 fixedPathItems(home, developerPaths().mid(0, 2))};
    findSharedAcross(found);
    if (keep)
        holdKept(found, home, *keep);
    return found;
}

void JunkScanner::findSharedAcross(QList<CompactCategory> &categories)
{
    // Files with several names are few beside the items: a sorted list of them all is cheap.
    struct Holder
    {
        Platform::FileIdentity identity;
        qsizetype category;
    };
    std::vector<Holder> holders;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        for (const JunkCategory::SharedFile &file : std::as_const(categories.at(c).elsewhere))
            holders.push_back({file.identity, c});
    }
    std::sort(holders.begin(), holders.end(), [](const Holder &a, const Holder &b) {
        return std::tie(a.identity, a.category) < std::tie(b.identity, b.category);
    });
    QSet<Platform::FileIdentity> across;
    for (size_t i = 1; i < holders.size(); ++i) {
        const Holder &a = holders[i - 1];
        const Holder &b = holders[i];
        if (a.identity == b.identity && a.category != b.category)
            across.insert(a.identity);
    }
    for (CompactCategory &category : categories) {
        category.elsewhere.removeIf(
            [&](const JunkCategory::SharedFile &file) { return !across.contains(file.identity); });
        category.elsewhere.squeeze();
    }
}

void JunkScanner::holdKept(QList<CompactCategory> &categories, const QString &homePath,
                           const Platform::KeptFolders &keep)
{
    const QString home = Platform::withoutTrailingSlashes(homePath);
    for (CompactCategory &category : categories) {
        if (category.id == kTrashId)
            continue;
        // The items of one folder share its text, and come one after another.
        std::optional<Platform::OpenFolder> folder;
        const QString *folderPath = nullptr;
        for (CompactItem &item : category.items) {
            if (item.held)
                continue;
            if (!folderPath || item.folder != *folderPath) {
                folder.emplace(item.folder, home);
                folderPath = &item.folder;
            }
            item.held = folder->isOpen() && !keep.reasonToKeep(folder->descriptor(), item.name).isEmpty();
        }
    }
    largestFirst(categories);
}

JunkScanner::CompactCategory JunkScanner::topLevelItems(const QString &folder, const QString &within,
                                                        const QStringList &leaveOut)
{
    // Listed and sized through the one folder opened: what is sized is what was listed.
    const Platform::OpenFolder opened(folder, within);
    QList<Platform::FolderEntry> entries = Platform::listFolder(opened);
    entries.removeIf([&](const Platform::FolderEntry &entry) {
        // A symbolic link is no item: moving it to the Trash would free nothing of its target.
        return Platform::isHiddenName(entry.name) || leaveOut.contains(entry.name)
               || (entry.type != Platform::EntryType::folder && entry.type != Platform::EntryType::file);
    });
    // All the folder items in one walk: a Caches folder of thousands of small items would
    // otherwise start a walk per item.
    const Platform::DeepSizeWalk::Shares measured = Platform::DeepSizeWalk::measureEntries(opened, folder, entries);
    QStringList names;
    names.reserve(entries.size());
    QList<bool> held;
    held.reserve(entries.size());
    // Asked item by item only where a mount may lie among them: a Caches folder holds thousands.
    const bool mayBeHeld = opened.isOpen() && Platform::MountsBelow::mayKeepAnyItem(opened.descriptor());
    for (Platform::FolderEntry &entry : entries) {
        held.append(mayBeHeld && heldByAMount(opened, folder, entry.name));
        names.append(std::move(entry.name));
    }
    entries.clear();
    CompactCategory sized = sizedItems(folder, std::move(names), measured, held);
    sized.items.squeeze();
    return sized;
}

JunkScanner::CompactCategory JunkScanner::fixedPathItems(const QString &home, const QStringList &relativePaths)
{
    QStringList paths;
    for (const QString &relative : relativePaths) {
        const QString path = home + relative;
        // Only a real folder, reached from the home folder without a link on the way: a link
        // would make cleaning move whatever it points at.
        if (Platform::OpenFolder(path, home).isOpen())
            paths << path;
    }
    const Platform::DeepSizeWalk::Shares measured = Platform::DeepSizeWalk::measureFolders(paths);
    // Each item keeps its own folder text: the fixed paths lie in different folders. They stay
    // in the order of the table.
    CompactCategory found;
    QList<qsizetype> newIndex(paths.size(), -1);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (measured.sizes.at(i) < 1)
            continue;
        const qsizetype slash = paths.at(i).lastIndexOf(u'/');
        const QString folder = paths.at(i).left(slash);
        const QString name = paths.at(i).mid(slash + 1);
        newIndex[i] = found.items.size();
        found.items << CompactItem{folder, name, measured.sizes.at(i),
                                   heldByAMount(Platform::OpenFolder(folder, home), folder, name)};
    }
    found.shared = remapShared(measured.shared, newIndex);
    found.elsewhere = remapLinked(measured, newIndex);
    return found;
}

JunkScanner::CompactCategory JunkScanner::categoryOf(const QString &id, const QString &title, const QString &icon,
                                                     CompactCategory found)
{
    found.id = id;
    found.title = title;
    found.icon = icon;
    return found;
}

JunkScanner::CompactCategory JunkScanner::scanUserCaches(const QString &home)
{
    return categoryOf(QStringLiteral("userCaches"), QStringLiteral("User Caches"),
                      QStringLiteral("arrow.clockwise.circle.fill"),
                      topLevelItems(home + kCachesPath, home, browserEntriesInCaches()));
}

JunkScanner::CompactCategory JunkScanner::scanUserLogs(const QString &home)
{
    return categoryOf(QStringLiteral("userLogs"), QStringLiteral("Log Files"), QStringLiteral("doc.text.fill"),
                      topLevelItems(home + QStringLiteral("/Library/Logs"), home));
}

JunkScanner::CompactCategory JunkScanner::scanXcode(const QString &home)
{
    return categoryOf(QStringLiteral("xcode"), QStringLiteral("Xcode & Simulators"), QStringLiteral("hammer.fill"),
                      fixedPathItems(home, developerPaths()));
}

JunkScanner::CompactCategory JunkScanner::scaniOSBackups(const QString &home)
{
    return categoryOf(QStringLiteral("iosBackups"), QStringLiteral("iOS Device Backups"), QStringLiteral("iphone.fill"),
                      topLevelItems(home + QStringLiteral("/Library/Application Support/MobileSync/Backup"), home));
}

JunkScanner::CompactCategory JunkScanner::scanBrowserCaches(const QString &home)
{
    return categoryOf(QStringLiteral("browserCache"), QStringLiteral("Browser Caches"), QStringLiteral("globe"),
                      fixedPathItems(home, browserPaths()));
}

JunkScanner::CompactCategory JunkScanner::scanTrash()
{
    // The folder holding the Trash is the user's own choice; the Trash's own folders below it
    // must be real ones.
    const QString trash = Platform::homeTrashFolder();
    return categoryOf(kTrashId, QStringLiteral("Trash"), QStringLiteral("trash.fill"),
                      topLevelItems(Platform::homeTrashFilesFolder(), trash.section(u'/', 0, -2)));
}
