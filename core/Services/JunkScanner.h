#pragma once

#include "Platform/Walks/DeepSizeWalk.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

namespace Platform {
class KeptFolders;
}

// One file or folder that could be reclaimed.
struct JunkItem
{
    JunkItem() = default;
    // `url` names a local file or folder.
    JunkItem(const QUrl &url, qint64 sizeBytes);
    // The item `name` in `folder`; a scan gives all the items of one folder the same text.
    JunkItem(const QString &folder, const QString &name, qint64 sizeBytes, bool held = false);

    QUuid id;             // new on every scan
    qint64 sizeBytes = 0; // at least 1 when made by the scanner
    // The guard keeps it for a mount (it is a mount point, holds one, or its mounts cannot be
    // known): listed, so that a move tells why it stays, but nothing of it is reclaimable.
    bool held = false;

    // Made when asked for: a scan may find tens of thousands of items, and a URL for each
    // costs more than finding them.
    QUrl url() const;
    QString path() const;
    QString name() const { return m_name; }
    QString formattedSize() const;

private:
    QString m_folder;
    QString m_name;
};

// A group of junk items under a fixed key ("userCaches", "userLogs", "xcode", "iosBackups",
// "browserCache", "trash"); screens key their colours on it.
//
// A file with several names (hard links) in several items counts in each of them, since moving
// any one item leaves it to the others; the category's total counts it once, and what several
// categories free together (JunkScanner::totalBytes) counts it once too.
struct JunkCategory
{
    // A file that several items of the category hold: its size and those items (`entries`:
    // indexes into `items`, ascending).
    using SharedFile = Platform::DeepSizeWalk::Shares::SharedFile;

    JunkCategory() = default;
    JunkCategory(const QString &id, const QString &title, const QString &icon, const QList<JunkItem> &items,
                 const QList<SharedFile> &shared = {}, const QList<SharedFile> &elsewhere = {});

    QString id;
    QString title;
    QString icon;
    QList<JunkItem> items;
    QList<SharedFile> shared;
    // The files its items hold that an item of another category of the same scan holds too:
    // each one's identity, size and the items here that hold it.
    QList<SharedFile> elsewhere;

    // What the category can reclaim: the sizes of the items not held added up, each shared file
    // counted once.
    qint64 totalBytes() const;
    QString formattedSize() const;
    // The category as it stands once the items `ids` are gone: a shared file that only one
    // remaining item holds is no longer shared.
    JunkCategory without(const QSet<QUuid> &ids) const;
};

// Measures what the user could reclaim under the home folder, in six fixed categories. Reads
// only; never moves or deletes anything. Sizes come from the shared deep-size walk (hidden
// entries and package contents left out, links never followed). Items of one category never
// overlap another's. Each item is as large as what it holds, every file in it counted once, so
// no item is left out because its files were counted under another; a file that several items
// hold through hard links counts once in their category's total, and once in what the
// categories free together, wherever its names lie.
//
// Every item is offered for the Trash, so none may lie behind a symbolic link: a category
// folder or fixed path that is a link, or that has a link anywhere on the way down from the
// home folder (the Library folder included), contributes nothing; so does a Trash whose own
// folders are links.
class JunkScanner
{
public:
    JunkScanner() = delete;

    // An item as the scan finds it: the folder it lies in (one text shared by all the items of
    // that folder) and its name, without the URL and identifier of a JunkItem — what a caller
    // that lists hundreds of thousands of items holds instead.
    struct CompactItem
    {
        QString folder;
        QString name;
        qint64 sizeBytes = 0;
        bool held = false; // as JunkItem::held

        QString path() const; // the JunkItem's path
    };
    struct CompactCategory
    {
        QString id;
        QString title;
        QString icon;
        QList<CompactItem> items;
        QList<JunkCategory::SharedFile> shared;    // as JunkCategory::shared
        QList<JunkCategory::SharedFile> elsewhere; // as JunkCategory::elsewhere

        qint64 totalBytes() const;
        // As a JunkCategory, each item with a fresh id.
        JunkCategory expanded() const;
    };

    // What `categories` (of one scan) free together: the items not held, each file once, also
    // one that items of several categories hold.
    static qint64 totalBytes(const QList<JunkCategory> &categories);
    static qint64 totalBytes(const QList<CompactCategory> &categories);
    // For each category, and in it each item, in order: the item's size when it is chosen and
    // not held, less every file it shares with such an item before it, in its category or an
    // earlier one; 0 for the others. They add up to what the chosen items hold together, each
    // file once. Chosen are the items whose ids are among `ids`, or whose places in `chosen`
    // are true.
    static QList<QList<qint64>> sizesCountedOnce(const QList<JunkCategory> &categories, const QSet<QUuid> &ids);
    static QList<QList<qint64>> sizesCountedOnce(const QList<CompactCategory> &categories,
                                                 const QList<QList<bool>> &chosen);

    // The categories that hold at least one item, largest total first (equal totals keep the
    // category order). Runs on the global thread pool and never fails.
    static QFuture<QList<JunkCategory>> scan();

    // The same, on the calling thread, for the current home folder or a given one (the Trash
    // is always the current user's, Platform::homeTrashFilesFolder()).
    static QList<JunkCategory> scanSync();
    // With `keep` given, what it keeps is held (see holdKept()).
    static QList<JunkCategory> scanSync(const QString &home, const Platform::KeptFolders *keep = nullptr);

    // The Trash category alone, measured again on the global thread pool: what a move to the
    // Trash has just added is in it. Its items may be none.
    static QFuture<JunkCategory> measureTrash();

    // The same categories and items, in the same order, in compact form.
    static QFuture<QList<CompactCategory>> scanCompact();
    static QList<CompactCategory> scanCompactSync(const QString &home);
    // Holds every item of `categories` (found below `home`) that `keep` says must stay, the
    // Trash's own aside, which never move: what the guard keeps frees nothing, as for a mount.
    // The categories are then again largest total first.
    static void holdKept(QList<CompactCategory> &categories, const QString &home, const Platform::KeptFolders &keep);

    // What the dashboard's estimate takes for junk below `home`, as the scan finds it: every
    // item of the Caches (the browsers' among them) and of the Logs, and Xcode's DerivedData and
    // Archives, in three categories without texts; with `keep` given, what it keeps is held.
    static QList<CompactCategory> scanLibraryJunkSync(const QString &home, const Platform::KeptFolders *keep);

private:
    // The items directly in `folder`, which must be reached from `within` without a link, and
    // the files they share; the category's texts are left empty.
    static CompactCategory topLevelItems(const QString &folder, const QString &within,
                                         const QStringList &leaveOut = {});
    static CompactCategory fixedPathItems(const QString &home, const QStringList &relativePaths);
    static CompactCategory categoryOf(const QString &id, const QString &title, const QString &icon,
                                      CompactCategory found);
    static CompactCategory scanUserCaches(const QString &home);
    static CompactCategory scanUserLogs(const QString &home);
    static CompactCategory scanXcode(const QString &home);
    static CompactCategory scaniOSBackups(const QString &home);
    static CompactCategory scanBrowserCaches(const QString &home);
    static CompactCategory scanTrash();
    // Leaves in each category's `elsewhere` only the files that another of `categories` holds.
    static void findSharedAcross(QList<CompactCategory> &categories);
};
