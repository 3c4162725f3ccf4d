#include "Services/FolderSizeService.h"
#include "Services/HealthScoreService.h"
#include "Services/JunkScanner.h"

#include "Platform/Files/LinuxCalls.h"
#include "Platform/Folders/KeptFolders.h"
#include "Platform/Mounts/MountTable.h"

#include "FixtureTree.h"
#include "MountCases.h"
#include "OwnMounts.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Caches = QStringLiteral("Library/Caches/");
const QString Logs = QStringLiteral("Library/Logs/");
const QString Xcode = QStringLiteral("Library/Developer/Xcode/");
const QString MobileSync = QStringLiteral("Library/Application Support/MobileSync/Backup/");
const QString Trash = QStringLiteral(".local/share/Trash/files/");

// "id=name:size,name:size" per category, in result order.
QStringList describe(const QList<JunkCategory> &categories)
{
    QStringList out;
    for (const JunkCategory &c : categories) {
        QStringList items;
        for (const JunkItem &i : c.items)
            items << QStringLiteral("%1:%2").arg(i.name()).arg(i.sizeBytes);
        out << c.id + u'=' + items.join(u',');
    }
    return out;
}

// As describe(), each held item marked "(held)", and each category's reclaimable total after it.
QString describeReclaimable(const QList<JunkCategory> &categories)
{
    QStringList out;
    for (const JunkCategory &c : categories) {
        QStringList items;
        for (const JunkItem &i : c.items)
            items << QStringLiteral("%1:%2%3").arg(i.name()).arg(i.sizeBytes).arg(i.held ? "(held)" : "");
        out << c.id + u'=' + items.join(u',') + u'=' + QString::number(c.totalBytes());
    }
    return out.join(u' ');
}

}

class tst_JunkScanner : public QObject
{
    Q_OBJECT
private slots:
    void scan_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing anywhere") << QStringList{"Library/"} << QStringList{};
        QTest::newRow("a log file; empty file and empty folder are no items")
            << QStringList{Logs + "app.log:10", Logs + "empty.log:0", Logs + "Old/"}
            << QStringList{"userLogs=app.log:10"};
        QTest::newRow("hidden children are no items and add nothing")
            << QStringList{Caches + ".hidden:500", Caches + ".dir/x:500", Caches + "com.x/data:40",
                           Caches + "com.x/.tmp:999"}
            << QStringList{"userCaches=com.x:40"};
        QTest::newRow("a bundle inside a cache folder adds nothing")
            << QStringList{Caches + "com.y/Updater.app/Contents/bin:9000", Caches + "com.y/blob:3"}
            << QStringList{"userCaches=com.y:3"};
        QTest::newRow("links in a category folder are no items")
            << QStringList{"elsewhere/big:100000", Caches + "tofile->%1/elsewhere/big", Caches + "todir->%1/elsewhere",
                           Caches + "real:2"}
            << QStringList{"userCaches=real:2"};
        QTest::newRow("only Archives") << QStringList{Xcode + "Archives/2026/App.xcarchive/x:10",
                                                      Xcode + "Archives/list.plist:5000000"}
                                       << QStringList{"xcode=Archives:5000000"};
        QTest::newRow("developer folders keep table order, not size order")
            << QStringList{Xcode + "DerivedData/Proj/b:1000000", Xcode + "Archives/a:5000000",
                           "Library/Developer/CoreSimulator/Caches/c:7"}
            << QStringList{"xcode=DerivedData:1000000,Archives:5000000,Caches:7"};
        QTest::newRow("a developer path that is a file is no item")
            << QStringList{Xcode + "DerivedData:50"} << QStringList{};
        QTest::newRow("items largest first, categories largest first")
            << QStringList{Logs + "a.log:5", Logs + "b.log:50", MobileSync + "DEVICE1/Manifest.db:400",
                           Trash + "old.txt:7"}
            << QStringList{"iosBackups=DEVICE1:400", "userLogs=b.log:50,a.log:5", "trash=old.txt:7"};
        QTest::newRow("equal totals keep the category order")
            << QStringList{Trash + "t:100", Logs + "l:100", Caches + "c:100"}
            << QStringList{"userCaches=c:100", "userLogs=l:100", "trash=t:100"};
        QTest::newRow("browser caches under Caches are counted once")
            << QStringList{Caches + "com.apple.Safari/db:50",
                           Caches + "Firefox/Profiles/x/cache2:20",
                           Caches + "com.microsoft.edgemac/e:1",
                           Caches + "com.other/o:5",
                           "Library/Application Support/Google/Chrome/Default/Cache/f:30",
                           "Library/Application Support/Google/Chrome/Default/Code Cache/g:3",
                           "Library/Application Support/BraveSoftware/Brave-Browser/Default/Cache/h:2"}
            << QStringList{
                   "browserCache=com.apple.Safari:50,Cache:30,Code Cache:3,Firefox:20,com.microsoft.edgemac:1,Cache:2",
                   "userCaches=com.other:5"};
        QTest::newRow("Firefox profiles are the user's data, never junk")
            << QStringList{"Library/Application Support/Firefox/Profiles/abc.default/places.sqlite:5000"}
            << QStringList{};
        QTest::newRow("files and folders side by side, each with its own size")
            << QStringList{Caches + "a:7",    Caches + "d1/x:20", Caches + "b:3",      Caches + "d2/y/z:11",
                           Caches + "d2/w:1", Caches + "empty/",  Caches + "d3/.h:50", Caches + "d4/p/q/r:2"}
            << QStringList{"userCaches=d1:20,d2:12,a:7,b:3,d4:2"};
        QTest::newRow("a file with several names in one item counts once")
            << QStringList{Caches + "com.x/a:40", Caches + "com.x/sub/b=>" + Caches + "com.x/a", Caches + "com.x/c:2"}
            << QStringList{"userCaches=com.x:42"};
        // A name whose bytes are not UTF-8 could be listed but never moved by its text: no such
        // file or folder is an item, while one inside a folder item goes with the folder.
        QTest::newRow("names that are not UTF-8 are no items")
            << QStringList{Caches + "\\xff:50", Caches + "dir\\xff/x:60", Caches + "ok/x:5", Caches + "ok/in\\xff:7",
                           Trash + "\\xff.txt:9"}
            << QStringList{"userCaches=ok:12"};
        QTest::newRow("large sparse cache") << QStringList{Caches + "vm/disk.img:" + QString::number(3LL << 30)}
                                            << QStringList{"userCaches=vm:" + QString::number(3LL << 30)};

        // A junk location, a folder on the way to it from the home folder, or the Trash reached
        // through a symbolic link would let cleaning empty whatever the link points at: none of
        // them is entered, and nothing behind the link is listed or counted.
        const QStringList userData = {"Documents/report.pdf:100", "Desktop/note.txt:50"};
        QTest::newRow("Logs leads back to the home folder")
            << userData + QStringList{"Library/Logs->.."} << QStringList{};
        QTest::newRow("Caches leads elsewhere")
            << QStringList{"outside/big/blob:1000", "outside/Firefox/f:70", "outside/com.apple.Safari/s:60",
                           "Library/Caches->%1/outside", Logs + "a.log:5"}
            << QStringList{"userLogs=a.log:5"};
        QTest::newRow("Library leads elsewhere")
            << QStringList{"outside/Caches/c/x:10", "outside/Logs/l:20", "outside/Developer/Xcode/DerivedData/d:30",
                           "outside/Application Support/MobileSync/Backup/dev/m:40", "Library->%1/outside"}
            << QStringList{};
        QTest::newRow("the device-backup folder leads elsewhere")
            << QStringList{"outside/DEVICE/Manifest.db:40", "Library/Application Support/MobileSync/Backup->%1/outside"}
            << QStringList{};
        QTest::newRow("a folder above the device backups leads elsewhere")
            << QStringList{"outside/Backup/DEVICE/Manifest.db:40", "Library/Application Support/MobileSync->%1/outside"}
            << QStringList{};
        QTest::newRow("the developer folder leads elsewhere")
            << QStringList{"outside/Xcode/Archives/a:10", "outside/CoreSimulator/Caches/c:20",
                           "Library/Developer->%1/outside"}
            << QStringList{};
        QTest::newRow("a browser profile folder leads elsewhere")
            << QStringList{"outside/Cache/c:10", "outside/Code Cache/k:20",
                           "Library/Application Support/Google/Chrome/Default->%1/outside"}
            << QStringList{};
        QTest::newRow("a fixed junk path is itself a link")
            << QStringList{"outside/Archives/a:10", Xcode + "Archives->%1/outside/Archives", Xcode + "DerivedData/d:3"}
            << QStringList{"xcode=DerivedData:3"};
        QTest::newRow("the Trash's files folder leads elsewhere")
            << userData + QStringList{"outside/photo.jpg:10", ".local/share/Trash/files->%1/outside", Logs + "a.log:5"}
            << QStringList{"userLogs=a.log:5"};
        QTest::newRow("the Trash leads elsewhere")
            << QStringList{"outside/files/photo.jpg:10", ".local/share/Trash->%1/outside"} << QStringList{};
    }
    void scan()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), entries));
        const QList<JunkCategory> found = JunkScanner::scanSync();
        QCOMPARE(describe(found), expected);
        for (const JunkCategory &c : found) {
            qint64 sum = 0;
            for (const JunkItem &i : c.items) {
                QVERIFY(i.sizeBytes >= 1);
                QVERIFY(!i.id.isNull());
                QVERIFY(i.url().isLocalFile());
                // Reached without a link: the path as listed is the item's real place.
                const QString path = i.url().toLocalFile();
                QCOMPARE(QFileInfo(path).canonicalFilePath(), path);
                QVERIFY(!path.startsWith(home.path() + "/outside"));
                sum += i.sizeBytes;
            }
            QCOMPARE(c.totalBytes(), sum);
        }
    }

    // An item made from a URL (as the screens' tests and older callers make them) names the
    // same place as one the scan makes from its folder and name.
    void itemFromUrlNamesTheSamePlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("cache folder") << "/home/me/Library/Caches/com.x"
                                      << "/home/me/Library/Caches"
                                      << "com.x";
        QTest::newRow("final slash") << "/home/me/Logs/old/"
                                     << "/home/me/Logs"
                                     << "old";
        QTest::newRow("characters URLs encode") << "/home/me/50% off #1?.log"
                                                << "/home/me"
                                                << "50% off #1?.log";
        QTest::newRow("beside the root") << "/junk"
                                         << ""
                                         << "junk";
    }
    void itemFromUrlNamesTheSamePlace()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const JunkItem fromUrl(QUrl::fromLocalFile(path), 7);
        const JunkItem fromParts(folder, name, 7);
        for (const JunkItem &item : {fromUrl, fromParts}) {
            QCOMPARE(item.name(), name);
            QCOMPARE(item.path(), folder + '/' + name);
            QCOMPARE(item.url().toLocalFile(), folder + '/' + name);
        }
        QVERIFY(fromUrl.id != fromParts.id);
    }

    void categoryTexts()
    {
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), {Caches + "c:6", Logs + "l:5", Xcode + "DerivedData/d:4",
                                                 MobileSync + "b:3", Caches + "Firefox/f:2", Trash + "t:1"}));
        QStringList rows;
        for (const JunkCategory &c : JunkScanner::scanSync())
            rows << c.id + '|' + c.title + '|' + c.icon;
        QCOMPARE(rows,
                 (QStringList{"userCaches|User Caches|arrow.clockwise.circle.fill", "userLogs|Log Files|doc.text.fill",
                              "xcode|Xcode & Simulators|hammer.fill", "iosBackups|iOS Device Backups|iphone.fill",
                              "browserCache|Browser Caches|globe", "trash|Trash|trash.fill"}));
    }

    void equalItemsKeepListingOrder()
    {
        TestHome home;
        QStringList entries;
        for (int i = 0; i < 8; ++i)
            entries << Caches + QStringLiteral("com.app%1/blob:64").arg(i);
        QVERIFY(FixtureTree::build(home.path(), entries));
        const QStringList listing =
            FixtureTree::namesInListingOrder(home.path() + '/' + Caches, QDir::Dirs | QDir::NoDotAndDotDot);
        const auto found = JunkScanner::scanSync();
        QCOMPARE(found.size(), 1);
        QStringList got;
        for (const JunkItem &i : found.first().items)
            got << i.name();
        QCOMPARE(got, listing);
    }

    void unreadableCategoryFolderIsAbsent()
    {
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), {Logs + "a.log:10", Caches + "c:5"}));
        const QString logs = home.path() + "/Library/Logs";
        QFile::setPermissions(logs, QFileDevice::Permissions());
        const auto found = JunkScanner::scanSync();
        QFile::setPermissions(logs, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(describe(found), QStringList{"userCaches=c:5"});
    }

    // A file with several names (hard links) in several items: every item shows what it holds,
    // each file counted once within it, so none disappears because its files were counted
    // under another; the category's total counts each file once.
    void hardLinkedFilesAcrossItems_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected"); // "id=name:size,…" with the items sorted by name
        QTest::addColumn<QList<qint64>>("totals");
        QTest::addColumn<qint64>("restTotal"); // the first category without its first item
        const qint64 big = 50LL << 20;
        const QString bigText = QString::number(big);
        QTest::newRow("three cache folders sharing one file")
            << QStringList{Caches + "com.a/big:" + bigText, Caches + "com.b/big=>" + Caches + "com.a/big",
                           Caches + "com.c/big=>" + Caches + "com.a/big", Caches + "com.c/small:10"}
            << QStringList{"userCaches=com.a:" + bigText + ",com.b:" + bigText + ",com.c:" + QString::number(big + 10)}
            << QList<qint64>{big + 10} << big;
        QTest::newRow("a file in the folder itself and in an item")
            << QStringList{Logs + "a.log:100", Logs + "old/a.log=>" + Logs + "a.log", Logs + "old/b.log:1"}
            << QStringList{"userLogs=a.log:100,old:101"} << QList<qint64>{101} << qint64(100);
        QTest::newRow("two names in one item and one in another")
            << QStringList{Caches + "com.x/a:40", Caches + "com.x/b=>" + Caches + "com.x/a",
                           Caches + "com.y/a=>" + Caches + "com.x/a"}
            << QStringList{"userCaches=com.x:40,com.y:40"} << QList<qint64>{40} << qint64(40);
        QTest::newRow("fixed developer folders sharing a file")
            << QStringList{Xcode + "DerivedData/d:1000", Xcode + "Archives/d=>" + Xcode + "DerivedData/d",
                           Xcode + "Archives/e:5"}
            << QStringList{"xcode=Archives:1005,DerivedData:1000"} << QList<qint64>{1005} << qint64(1005);
    }
    void hardLinkedFilesAcrossItems()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        QFETCH(QList<qint64>, totals);
        QFETCH(qint64, restTotal);
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), entries));
        const QList<JunkCategory> found = JunkScanner::scanSync();
        QStringList described;
        QList<qint64> gotTotals;
        for (const JunkCategory &c : found) {
            QStringList items;
            for (const JunkItem &i : c.items)
                items << QStringLiteral("%1:%2").arg(i.name()).arg(i.sizeBytes);
            items.sort();
            described << c.id + u'=' + items.join(u',');
            gotTotals << c.totalBytes();
        }
        QCOMPARE(described, expected);
        QCOMPARE(gotTotals, totals);

        // The compact form the command-line tool lists agrees.
        const QList<JunkScanner::CompactCategory> compact = JunkScanner::scanCompactSync(home.path());
        QCOMPARE(compact.size(), found.size());
        for (qsizetype i = 0; i < compact.size(); ++i)
            QCOMPARE(compact.at(i).totalBytes(), totals.at(i));

        // Once the first item is gone, what remains counts each file once among the rest.
        const JunkCategory &category = found.first();
        const JunkCategory rest = category.without({category.items.first().id});
        QCOMPARE(rest.items.size(), category.items.size() - 1);
        QCOMPARE(rest.totalBytes(), restTotal);
    }

    // A file with names in items of several categories (hard links): each category shows all
    // its items hold, while what the categories free together, and what any choice of items
    // frees, counts the file once; an item the guard keeps leaves it to the others.
    void hardLinkedFilesAcrossCategories_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("kept");       // a folder below the home that is backed up; empty: none
        QTest::addColumn<QStringList>("totals"); // "id=total", in result order
        QTest::addColumn<qint64>("together");
        QTest::newRow("a cache folder and a log")
            << QStringList{Caches + "com.a/big:3000000", Logs + "big.log=>" + Caches + "com.a/big"} << ""
            << QStringList{"userCaches=3000000", "userLogs=3000000"} << qint64(3000000);
        QTest::newRow("one file in four categories, beside one of its own")
            << QStringList{Caches + "c/f:1000", Logs + "l=>" + Caches + "c/f", Logs + "m:5",
                           Xcode + "Archives/a=>" + Caches + "c/f", Trash + "t=>" + Caches + "c/f"}
            << "" << QStringList{"userLogs=1005", "userCaches=1000", "xcode=1000", "trash=1000"} << qint64(1005);
        QTest::newRow("two items of one category and one of another")
            << QStringList{Caches + "com.x/a:40", Caches + "com.y/a=>" + Caches + "com.x/a",
                           Logs + "a=>" + Caches + "com.x/a", Logs + "b:2"}
            << "" << QStringList{"userLogs=42", "userCaches=40"} << qint64(42);
        QTest::newRow("the cache folder holding it is backed up")
            << QStringList{Caches + "Keep/f:100", Logs + "f=>" + Caches + "Keep/f"} << Caches + "Keep"
            << QStringList{"userLogs=100", "userCaches=0"} << qint64(100);
    }
    void hardLinkedFilesAcrossCategories()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, kept);
        QFETCH(QStringList, totals);
        QFETCH(qint64, together);
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), entries));
        const Platform::KeptFolders keep(kept.isEmpty() ? QStringList() : QStringList{home.filePath(kept)});
        const QList<JunkCategory> found = JunkScanner::scanSync(home.path(), &keep);
        QStringList gotTotals;
        for (const JunkCategory &c : found)
            gotTotals << c.id + u'=' + QString::number(c.totalBytes());
        QCOMPARE(gotTotals, totals);
        QCOMPARE(JunkScanner::totalBytes(found), together);
        QList<JunkScanner::CompactCategory> compact = JunkScanner::scanCompactSync(home.path());
        JunkScanner::holdKept(compact, home.path(), keep);
        QCOMPARE(JunkScanner::totalBytes(compact), together);

        // Everything chosen frees the whole, each file once; the items of one category alone
        // free that category's total.
        const auto sum = [](const QList<QList<qint64>> &sizes) {
            qint64 total = 0;
            for (const QList<qint64> &category : sizes)
                total = std::accumulate(category.begin(), category.end(), total);
            return total;
        };
        QSet<QUuid> all;
        for (const JunkCategory &c : found) {
            QSet<QUuid> mine;
            for (const JunkItem &i : c.items)
                mine.insert(i.id);
            QCOMPARE(sum(JunkScanner::sizesCountedOnce(found, mine)), c.totalBytes());
            all += mine;
        }
        QCOMPARE(sum(JunkScanner::sizesCountedOnce(found, all)), together);
        QList<QList<bool>> everyPlace;
        for (const JunkScanner::CompactCategory &c : std::as_const(compact))
            everyPlace.append(QList<bool>(c.items.size(), true));
        QCOMPARE(sum(JunkScanner::sizesCountedOnce(compact, everyPlace)), together);
    }

    // What a mount shows is not part of the folder holding it: a junk folder the guard would
    // refuse for a mount frees nothing, so neither the scan's totals nor the dashboard's estimate
    // count it, whatever it seems to hold, and no size counts a file through a mount, so the home's
    // folders add up to each file once.
    void mountsAreNeitherCountedNorReclaimable_data()
    {
        MountCases::addColumns();
        MountCases::addRows([](const char *name) -> QTestData & { return QTest::newRow(name); });
    }
    void mountsAreNeitherCountedNorReclaimable()
    {
        QFETCH(QStringList, mounts);
        QFETCH(bool, onlyTheTableTells);
        QFETCH(QString, reason);
        // Sizes: a bind mount of the home's own disk anywhere below it.
        if ((onlyTheTableTells || mounts.join(u' ').contains("bind ~")) && !SORVANE_LINUX_CALLS)
            QSKIP("without the system's mount table, only a mount of another device shows");
        TestHome home;
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QVERIFY(MountCases::build(home.path(), outside.path()));
        // Junk beside it, which nothing taken off for it may eat into.
        QVERIFY(TestFiles::write(home.filePath("Library/Logs/app.log"), QByteArray(10, 'l')));
        const OwnMounts trial([&](QString *whyNot) {
            if (!MountCases::mount(mounts, home.path(), outside.path(), whyNot))
                return QByteArray();
            qint64 level = 0;
            for (const FolderSizeNode &node : FolderSizeService::scanLevel(home.path()))
                level += node.totalBytes;
            return (describeReclaimable(JunkScanner::scanSync(home.path())) + u'|'
                    + QString::number(FolderSizeService::recursiveSize(home.path())) + u'|' + QString::number(level)
                    + u'|' + QString::number(HealthScoreService::estimateJunk(home.path())))
                .toUtf8();
        });
        if (trial.outcome() == OwnMounts::Outcome::skipped)
            QSKIP(qPrintable(trial.whyNot()));
        QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
        // The documents, and the junk's own file unless a disk mounted over the junk folder hides it.
        const qint64 documents = QByteArray("the thesis").size() + QByteArray("notes").size();
        // A disk mounted over the junk folder itself is measured as an item of its own, and is
        // no part of the home folder's size.
        const qint64 total = documents + 10 + (reason.startsWith("it is a mount point") ? 0 : 1000);
        const QString junk = reason.isEmpty() ? "userCaches=junk:1000=1000 userLogs=app.log:10=10"
                                              : "userLogs=app.log:10=10 userCaches=junk:1000(held)=0";
        QCOMPARE(QString::fromUtf8(trial.answer()), junk + u'|' + QString::number(total) + u'|' + QString::number(total)
                                                        + u'|' + (reason.isEmpty() ? "1010" : "10"));
    }

    // Without mount rights, through the mount table read instead of the system's: a cache folder
    // the table says holds a mount is no junk, and while the table cannot be read no folder is,
    // since the guard would move none; files still are.
    void itemsTheGuardRefusesAreNoJunk_data()
    {
        QTest::addColumn<QString>("table"); // "system", "with a mount inside" or "missing"
        QTest::addColumn<QString>("listed");
        QTest::newRow("the system's table") << "system"
                                            << "userCaches=junk:1000,loose.db:10=1010";
        QTest::newRow("a mount listed inside the folder") << "with a mount inside"
                                                          << "userCaches=junk:1000(held),loose.db:10=10";
        QTest::newRow("a table that cannot be read") << "missing"
                                                     << "userCaches=junk:1000(held),loose.db:10=10";
    }
    void itemsTheGuardRefusesAreNoJunk()
    {
        QFETCH(QString, table);
        QFETCH(QString, listed);
        if (!SORVANE_LINUX_CALLS)
            QSKIP("this system tells no mount table");
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(),
                                   {Caches + "junk/cache.db:1000", Caches + "junk/docs/", Caches + "loose.db:10"}));
        const QString junk = home.filePath(Caches + "junk");
        const std::optional<Platform::MountTable::Status> ground =
            Platform::MountTable::statusAt(AT_FDCWD, QFile::encodeName(junk));
        QVERIFY(ground);
        QByteArray text = TestFiles::read("/proc/self/mountinfo");
        if (table == "with a mount inside")
            text += "99999 " + QByteArray::number(ground->mountId) + " 0:99999 / " + QFile::encodeName(junk)
                    + "/docs rw - tmpfs tmpfs rw\n";
        const QString source = home.filePath("mountinfo");
        if (table != "missing")
            QVERIFY(TestFiles::write(source, text));
        Platform::MountTable::setSourceForTesting(source);
        const auto restore = qScopeGuard([] { Platform::MountTable::setSourceForTesting(QString()); });
        const QList<JunkCategory> found = JunkScanner::scanSync(home.path());
        QCOMPARE(describeReclaimable(found), listed);
        // The dashboard's estimate frees what a clean would.
        QCOMPARE(HealthScoreService::estimateJunk(home.path()), found.value(0).totalBytes());
    }

    void asyncScanGivesTheSameResult()
    {
        TestHome home;
        QVERIFY(FixtureTree::build(home.path(), {Logs + "b.log:50", Caches + "c/x:9"}));
        QFuture<QList<JunkCategory>> future = JunkScanner::scan();
        future.waitForFinished();
        QCOMPARE(describe(future.result()), describe(JunkScanner::scanSync()));
    }
};

QTEST_GUILESS_MAIN(tst_JunkScanner)
#include "tst_JunkScanner.moc"
