#include "Services/JunkScanner.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/DeepSizeWalk.h"
#include "Platform/FolderListing.h"
#include "Platform/OpenFolder.h"
#include "Platform/PathText.h"
#include "Platform/SystemFolders.h"
#include "Platform/Trash.h"

#include <QtConcurrent>

#include <algorithm>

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

void sortLargestFirst(QList<JunkScanner::CompactItem> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const JunkScanner::CompactItem &a, const JunkScanner::CompactItem &b) {
        return a.sizeBytes > b.sizeBytes;
    });
}

}

JunkItem::JunkItem(const QUrl &url, qint64 sizeBytes)
    : id(QUuid::createUuid()), sizeBytes(sizeBytes)
{
    const QString path = Platform::withoutTrailingSlashes(Platform::localPath(url));
    const qsizetype slash = path.lastIndexOf(u'/');
    m_folder = path.left(qMax<qsizetype>(slash, 0));
    m_name = path.mid(slash + 1);
}

JunkItem::JunkItem(const QString &folder, const QString &name, qint64 sizeBytes)
    : id(QUuid::createUuid()), sizeBytes(sizeBytes), m_folder(folder), m_name(name)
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

JunkCategory::JunkCategory(const QString &id, const QString &title, const QString &icon, const QList<JunkItem> &items)
    : id(id), title(title), icon(icon), items(items)
{
}

qint64 JunkCategory::totalBytes() const
{
    qint64 total = 0;
    for (const JunkItem &item : items)
        total += item.sizeBytes;
    return total;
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
    qint64 total = 0;
    for (const CompactItem &item : items)
        total += item.sizeBytes;
    return total;
}

JunkCategory JunkScanner::CompactCategory::expanded() const
{
    QList<JunkItem> full;
    full.reserve(items.size());
    for (const CompactItem &item : items)
        full << JunkItem(item.folder, item.name, item.sizeBytes);
    return JunkCategory(id, title, icon, full);
}

QFuture<QList<JunkCategory>> JunkScanner::scan()
{
    return QtConcurrent::run([] { return scanSync(); });
}

QList<JunkCategory> JunkScanner::scanSync()
{
    return scanSync(Platform::homeDirectory());
}

QList<JunkCategory> JunkScanner::scanSync(const QString &home)
{
    QList<JunkCategory> found;
    for (const CompactCategory &c : scanCompactSync(home))
        found << c.expanded();
    return found;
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
    std::stable_sort(found.begin(), found.end(), [](const CompactCategory &a, const CompactCategory &b) {
        return a.totalBytes() > b.totalBytes();
    });
    return found;
}

QList<JunkScanner::CompactItem> JunkScanner::topLevelItems(const QString &folder, const QString &within,
                                                           const QStringList &leaveOut)
{
    // Listed and sized through the one folder opened: what is sized is what was listed.
    const Platform::OpenFolder opened(folder, within);
    QList<Platform::FolderEntry> entries = Platform::listFolder(opened);
    entries.removeIf([&](const Platform::FolderEntry &entry) {
        // A symbolic link is no item: moving it to the Trash would free nothing of its target.
        return Platform::isHiddenName(entry.name) || leaveOut.contains(entry.name)
               || (entry.type != Platform::FolderEntry::Type::folder && entry.type != Platform::FolderEntry::Type::file);
    });
    // All the folder items in one walk: a Caches folder of thousands of small items would
    // otherwise start a walk per item.
    const QList<qint64> sizes = Platform::DeepSizeWalk::entrySizes(opened, folder, entries);

    QList<CompactItem> items;
    items.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (sizes.at(i) >= 1)
            items << CompactItem{folder, std::move(entries[i].name), sizes.at(i)};
    }
    entries.clear();
    items.squeeze();
    sortLargestFirst(items);
    return items;
}

QList<JunkScanner::CompactItem> JunkScanner::fixedPathItems(const QString &home, const QStringList &relativePaths)
{
    QStringList paths;
    for (const QString &relative : relativePaths) {
        const QString path = home + relative;
        // Only a real folder, reached from the home folder without a link on the way: a link
        // would make cleaning move whatever it points at.
        if (Platform::OpenFolder(path, home).isOpen())
            paths << path;
    }
    const QList<qint64> sizes = Platform::DeepSizeWalk::totalSizes(paths);
    QList<CompactItem> items;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (sizes.at(i) < 1)
            continue;
        const qsizetype slash = paths.at(i).lastIndexOf(u'/');
        items << CompactItem{paths.at(i).left(slash), paths.at(i).mid(slash + 1), sizes.at(i)};
    }
    return items;
}

JunkScanner::CompactCategory JunkScanner::scanUserCaches(const QString &home)
{
    return {QStringLiteral("userCaches"), QStringLiteral("User Caches"), QStringLiteral("arrow.clockwise.circle.fill"),
            topLevelItems(home + kCachesPath, home, browserEntriesInCaches())};
}

JunkScanner::CompactCategory JunkScanner::scanUserLogs(const QString &home)
{
    return {QStringLiteral("userLogs"), QStringLiteral("Log Files"), QStringLiteral("doc.text.fill"),
            topLevelItems(home + QStringLiteral("/Library/Logs"), home)};
}

JunkScanner::CompactCategory JunkScanner::scanXcode(const QString &home)
{
    return {QStringLiteral("xcode"), QStringLiteral("Xcode & Simulators"), QStringLiteral("hammer.fill"),
            fixedPathItems(home, developerPaths())};
}

JunkScanner::CompactCategory JunkScanner::scaniOSBackups(const QString &home)
{
    return {QStringLiteral("iosBackups"), QStringLiteral("iOS Device Backups"), QStringLiteral("iphone.fill"),
            topLevelItems(home + QStringLiteral("/Library/Application Support/MobileSync/Backup"), home)};
}

JunkScanner::CompactCategory JunkScanner::scanBrowserCaches(const QString &home)
{
    return {QStringLiteral("browserCache"), QStringLiteral("Browser Caches"), QStringLiteral("globe"),
            fixedPathItems(home, browserPaths())};
}

JunkScanner::CompactCategory JunkScanner::scanTrash()
{
    // The folder holding the Trash is the user's own choice; the Trash's own folders below it
    // must be real ones.
    const QString trash = Platform::homeTrashFolder();
    return {QStringLiteral("trash"), QStringLiteral("Trash"), QStringLiteral("trash.fill"),
            topLevelItems(Platform::homeTrashFilesFolder(), trash.section(u'/', 0, -2))};
}
