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

void sortLargestFirst(QList<JunkItem> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const JunkItem &a, const JunkItem &b) { return a.sizeBytes > b.sizeBytes; });
}

}

JunkItem::JunkItem(const QUrl &url, qint64 sizeBytes)
    : id(QUuid::createUuid()), url(url), sizeBytes(sizeBytes)
{
}

QString JunkItem::name() const
{
    return url.fileName();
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

QFuture<QList<JunkCategory>> JunkScanner::scan()
{
    return QtConcurrent::run([] { return scanSync(); });
}

QList<JunkCategory> JunkScanner::scanSync()
{
    return scanSync(Platform::homeDirectory());
}

QList<JunkCategory> JunkScanner::scanSync(const QString &homePath)
{
    const QString home = Platform::withoutTrailingSlashes(homePath);
    const QList<JunkCategory> all = {
        scanUserCaches(home), scanUserLogs(home), scanXcode(home),
        scaniOSBackups(home), scanBrowserCaches(home), scanTrash(),
    };
    QList<JunkCategory> found;
    for (const JunkCategory &c : all) {
        if (!c.items.isEmpty())
            found << c;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const JunkCategory &a, const JunkCategory &b) { return a.totalBytes() > b.totalBytes(); });
    return found;
}

QList<JunkItem> JunkScanner::topLevelItems(const QString &folder, const QString &within, const QStringList &leaveOut)
{
    // Listed and sized through the one folder opened: what is sized is what was listed.
    const Platform::OpenFolder opened(folder, within);
    QList<Platform::FolderEntry> entries = Platform::listFolder(opened);
    entries.removeIf([&](const Platform::FolderEntry &entry) {
        // A symbolic link is no item: moving it to the Trash would free nothing of its target.
        return Platform::isHiddenName(entry.name) || leaveOut.contains(entry.name)
               || (entry.type != Platform::FolderEntry::Type::folder && entry.type != Platform::FolderEntry::Type::file);
    });
    QStringList folderNames;
    for (const Platform::FolderEntry &entry : std::as_const(entries)) {
        if (entry.type == Platform::FolderEntry::Type::folder)
            folderNames << entry.name;
    }
    // All the folder items in one walk: a Caches folder of thousands of small items would
    // otherwise start a walk per item.
    const QList<qint64> folderSizes = Platform::DeepSizeWalk::totalSizes(opened, folder, folderNames);
    folderNames.clear();

    QList<JunkItem> items;
    qsizetype nextFolder = 0;
    for (const Platform::FolderEntry &entry : std::as_const(entries)) {
        const qint64 size = entry.type == Platform::FolderEntry::Type::folder ? folderSizes.at(nextFolder++) : entry.size;
        if (size >= 1)
            items << JunkItem(QUrl::fromLocalFile(folder + u'/' + entry.name), size);
    }
    sortLargestFirst(items);
    return items;
}

QList<JunkItem> JunkScanner::fixedPathItems(const QString &home, const QStringList &relativePaths)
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
    QList<JunkItem> items;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (sizes.at(i) >= 1)
            items << JunkItem(QUrl::fromLocalFile(paths.at(i)), sizes.at(i));
    }
    return items;
}

JunkCategory JunkScanner::scanUserCaches(const QString &home)
{
    return JunkCategory(QStringLiteral("userCaches"), QStringLiteral("User Caches"),
                        QStringLiteral("arrow.clockwise.circle.fill"),
                        topLevelItems(home + kCachesPath, home, browserEntriesInCaches()));
}

JunkCategory JunkScanner::scanUserLogs(const QString &home)
{
    return JunkCategory(QStringLiteral("userLogs"), QStringLiteral("Log Files"), QStringLiteral("doc.text.fill"),
                        topLevelItems(home + QStringLiteral("/Library/Logs"), home));
}

JunkCategory JunkScanner::scanXcode(const QString &home)
{
    return JunkCategory(QStringLiteral("xcode"), QStringLiteral("Xcode & Simulators"), QStringLiteral("hammer.fill"),
                        fixedPathItems(home, developerPaths()));
}

JunkCategory JunkScanner::scaniOSBackups(const QString &home)
{
    return JunkCategory(QStringLiteral("iosBackups"), QStringLiteral("iOS Device Backups"), QStringLiteral("iphone.fill"),
                        topLevelItems(home + QStringLiteral("/Library/Application Support/MobileSync/Backup"), home));
}

JunkCategory JunkScanner::scanBrowserCaches(const QString &home)
{
    return JunkCategory(QStringLiteral("browserCache"), QStringLiteral("Browser Caches"), QStringLiteral("globe"),
                        fixedPathItems(home, browserPaths()));
}

JunkCategory JunkScanner::scanTrash()
{
    // The folder holding the Trash is the user's own choice; the Trash's own folders below it
    // must be real ones.
    const QString trash = Platform::homeTrashFolder();
    return JunkCategory(QStringLiteral("trash"), QStringLiteral("Trash"), QStringLiteral("trash.fill"),
                        topLevelItems(Platform::homeTrashFilesFolder(), trash.section(u'/', 0, -2)));
}
