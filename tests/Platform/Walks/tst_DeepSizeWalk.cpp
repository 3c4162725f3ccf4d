/*
 * Tests the size-counting walk (DeepSizeWalk::totalSize, totalSizes and largestFiles), the
 * package-name rule that decides which folders it does not enter, and TopSizeList, the bounded
 * list of largest items. FixtureTree::build creates trees from strings. In the rows, "path:size"
 * is a file, "a->target" is a symbolic link with %1 for the temporary folder, "a=>b" is another
 * name for the same file, and a trailing slash is an empty folder. Results are checked against
 * referenceWalk, a plain recursive QDirIterator walk, and against folder-by-folder totals. These
 * checks are repeated over rounds, because helper threads may share the work out differently each
 * time.
 */
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/OpenFolder.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/TopSizeList.h"

#include "FixtureTree.h"
#include "HugeSparseFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <unistd.h>

namespace {

constexpr qint64 GiB = 1024LL * 1024 * 1024;

// An item of the accumulator tests: its size and the order in which the walk met it.
struct Met
{
    qint64 size;
    int order;
};
// Gives TopSizeList the size used for ranking.
struct MetSize
{
    qint64 operator()(const Met &m) const { return m.size; }
};
// Breaks ties: among equal sizes, the item met earlier in the walk ranks first, whatever order
// offer() was called in.
struct MetEarlier
{
    bool operator()(const Met &a, const Met &b) const { return a.order < b.order; }
};
using MetList = Platform::TopSizeList<Met, MetSize, MetEarlier>;

// The walk order written out plainly: depth first, every folder in its listing order.
void referenceWalk(const QString &folder, QList<Platform::DeepSizeWalk::FileEntry> &out)
{
    // QDir::System is included so that no entry is missed. The same rules the test expects of the
    // walk then apply: hidden names and links are skipped, packages are not entered, and only
    // regular files above zero bytes are recorded.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().startsWith(u'.') || info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!Platform::isPackageName(info.fileName()))
                referenceWalk(info.filePath(), out);
        } else if (info.isFile() && info.size() > 0) {
            out.append({info.filePath(), info.size()});
        }
    }
}

}

class tst_DeepSizeWalk : public QObject
{
    Q_OBJECT
private slots:
    void packageRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isPackage");
        QTest::newRow("application") << "Tool.app" << true;
        QTest::newRow("upper case") << "Tool.APP" << true;
        QTest::newRow("mixed case") << "Thing.Bundle" << true;
        // Only the last extension counts, so x.app.backup and Tool.app.zip are not packages, while
        // letter case is ignored.
        QTest::newRow("last extension decides") << "x.app.backup" << false;
        QTest::newRow("archive of an app") << "Tool.app.zip" << false;
        QTest::newRow("bare extension word") << "app" << false;
        QTest::newRow("trailing dot") << "Tool." << false;
        // A bare 'app', a name ending in a dot and the hidden '.app' are all not packages.
        QTest::newRow("hidden name") << ".app" << false;
        QTest::newRow("plain folder") << "Projects" << false;
        // One row per listed extension, so every entry of packageExtensions() is checked.
        for (const QString &ext : Platform::packageExtensions())
            QTest::addRow("listed %s", qPrintable(ext)) << ("X." + ext) << true;
    }
    void packageRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, isPackage);
        QCOMPARE(Platform::isPackageName(name), isPackage);
    }

    void totalSize_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("expected");
        // A missing start folder totals 0 rather than failing.
        QTest::newRow("missing folder") << QStringList{} << "nothing-here" << qint64(0);
        QTest::newRow("empty folder") << QStringList{"t/"} << "t" << qint64(0);
        // The total is 10 + 20 + 5 + 7 = 42.
        QTest::newRow("flat and nested files")
            << QStringList{"t/a:10", "t/b:20", "t/d/e/f:5", "t/d/g:7"} << "t" << qint64(42);
        // Only t/x's 1 byte counts, since .DS_Store and everything under .git and d/.cache are
        // hidden.
        QTest::newRow("hidden file and hidden folder add nothing")
            << QStringList{"t/.DS_Store:100", "t/.git/objects/x:1000", "t/d/.cache/y:50", "t/x:1"} << "t" << qint64(1);
        QTest::newRow("package below the start is not entered")
            << QStringList{"t/Tools/Foo.app/Contents/MacOS/foo:1000", "t/Lib.FRAMEWORK/x:77", "t/a:3"} << "t"
            << qint64(3);
        // Packages are kept out only below the start, so starting at Foo.app counts 1000 + 24 =
        // 1024.
        QTest::newRow("the start itself may be a package")
            << QStringList{"Foo.app/Contents/MacOS/foo:1000", "Foo.app/Contents/Info.plist:24"} << "Foo.app"
            << qint64(1024);
        QTest::newRow("folder named after an extension is no package")
            << QStringList{"t/app/x:4", "t/key/y:5"} << "t" << qint64(9);
        // The 3 GiB file big lies outside t and is reached only through tofile, and todir points
        // back at the whole temporary folder. Neither may be followed, so the total is a's 2
        // bytes.
        QTest::newRow("links to a large file and to a folder are not followed")
            << QStringList{"big:" + QString::number(3 * GiB), "t/a:2", "t/tofile->%1/big", "t/todir->%1",
                           "t/dangling->%1/gone"}
            << "t" << qint64(2);
        QTest::newRow("start that is a link gives nothing")
            << QStringList{"real/a:5", "link->%1/real"} << "link" << qint64(0);
        QTest::newRow("start that is a file gives nothing") << QStringList{"f:5"} << "f" << qint64(0);
        // Logical sizes are added: 5 GiB + (1 GiB + 1) gives 6 GiB + 1.
        QTest::newRow("logical size of sparse files")
            << QStringList{"t/disk.img:" + QString::number(5 * GiB), "t/d/vm.raw:" + QString::number(GiB + 1)} << "t"
            << 6 * GiB + 1;
        QTest::newRow("trailing slash is the same folder") << QStringList{"t/a:10"} << "t/" << qint64(10);
        // Four names of one 1000-byte file count it once, plus t/x's 3 bytes, for 1003.
        QTest::newRow("a file with several names counts once")
            << QStringList{"t/a:1000", "t/b=>t/a", "t/d/c=>t/a", "t/d/e/f=>t/a", "t/x:3"} << "t" << qint64(1003);
        // The other name of out/a lies outside t, but the name inside t is still counted: 1000 +
        // 3.
        QTest::newRow("a name outside the folder does not hide the file inside")
            << QStringList{"out/a:1000", "t/b=>out/a", "t/x:3"} << "t" << qint64(1003);
    }
    void totalSize()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, start);
        QFETCH(qint64, expected);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        QCOMPARE(Platform::DeepSizeWalk::totalSize(tmp.path() + '/' + start), expected);
    }

    // Logical sizes (a sparse file may claim exabytes) that add up beyond the 64-bit range give
    // the largest count, never a total that wrapped around: per folder, across the threads that
    // walked it, and for several folders at once.
    void sizesBeyondTheRangeStayAtItsEnd()
    {
        // By the expectations below, two of these files together pass the qint64 range, while one
        // alone totals exactly HugeSparseFiles::kSize.
        const HugeSparseFiles huge({"t/a", "t/b", "t/d/c", "t/d/e/f"});
        if (!huge.isValid())
            QSKIP(qPrintable(huge.whyNot()));
        const QString t = huge.path() + "/t";
        constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
        QCOMPARE(Platform::DeepSizeWalk::totalSize(t), kLargest);
        // t and t/d each hold at least two huge files and stop at the maximum, while t/d/e holds
        // only f and gives kSize.
        QCOMPARE(Platform::DeepSizeWalk::totalSizes({t, t + "/d", t + "/d/e"}),
                 (QList<qint64>{kLargest, kLargest, HugeSparseFiles::kSize}));
        const Platform::OpenFolder opened(t);
        QVERIFY(opened.isOpen());
        // The same clamping holds through the open-folder form, sizing d by its name.
        QCOMPARE(Platform::DeepSizeWalk::totalSizes(opened, t, {"d"}), QList<qint64>{kLargest});
    }

    void unreadableFolderIsPassedOver()
    {
        // Permission bits do not stop root, so the closed folder would be read.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"t/open/a:10", "t/closed/b:1000"}));
        QFile::setPermissions(tmp.path() + "/t/closed", QFileDevice::Permissions());
        const qint64 total = Platform::DeepSizeWalk::totalSize(tmp.path() + "/t");
        QFile::setPermissions(tmp.path() + "/t/closed",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Only open/a's 10 bytes count, because the closed folder is passed over while the rest is
        // still totalled.
        QCOMPARE(total, qint64(10));
    }

    void kernelFileSystemsAreNotEntered()
    {
#if !SORVANE_LINUX_CALLS
        QSKIP("this build cannot tell a kernel file system from any other");
#endif
        if (!QFileInfo::exists("/proc/self"))
            QSKIP("no proc file system here");
        // /proc is recognised as a kernel file system, and totalSize and largestFiles give nothing
        // for it. /sys is checked only where /sys/kernel exists.
        QVERIFY(Platform::DeepSizeWalk::isOnVirtualFileSystem("/proc"));
        QCOMPARE(Platform::DeepSizeWalk::totalSize("/proc"), qint64(0));
        QVERIFY(Platform::DeepSizeWalk::largestFiles("/proc", 5).isEmpty());
        if (QFileInfo::exists("/sys/kernel"))
            QCOMPARE(Platform::DeepSizeWalk::totalSize("/sys"), qint64(0));
        QTemporaryDir tmp;
        // A temporary folder must not be taken for a kernel file system.
        QVERIFY(!Platform::DeepSizeWalk::isOnVirtualFileSystem(tmp.path()));
    }

    void topSizeList_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("kept"); // positions in `sizes`, in result order
        // {3, 1, 2} ranked largest first gives positions 0, 2, 1.
        QTest::newRow("fewer than the limit, sorted") << QList<qint64>{3, 1, 2} << 50 << QList<int>{0, 2, 1};
        QTest::newRow("limit of one keeps the first of equals") << QList<qint64>{5, 5} << 1 << QList<int>{0};
        QTest::newRow("limit of zero") << QList<qint64>{5} << 0 << QList<int>{};
        QTest::newRow("negative limit") << QList<qint64>{5} << -3 << QList<int>{};
        // Once {5, 4} fills the list, the second 4 only ties the smallest and is turned away.
        QTest::newRow("equal to the smallest is not admitted") << QList<qint64>{5, 4, 4} << 2 << QList<int>{0, 1};
        QTest::newRow("larger than all goes first, last drops out") << QList<qint64>{3, 2, 9} << 2 << QList<int>{2, 0};
        // With {5, 3} full, the second 5 pushes out 3 and goes after the first 5, which was met
        // earlier, giving positions 0, 2.
        QTest::newRow("admitted item rests below its equals") << QList<qint64>{5, 3, 5} << 2 << QList<int>{0, 2};
        QTest::newRow("equals keep arrival order when the list fills")
            << QList<qint64>{2, 7, 2, 7} << 4 << QList<int>{1, 3, 0, 2};
        // With a limit of 4, {9, 6, 4, 6} fills the list and 1 is too small. Then 7 drops the 4
        // and lands after 9 but before both 6s, giving 0, 5, 1, 3.
        QTest::newRow("climbs past smaller entries only")
            << QList<qint64>{9, 6, 4, 6, 1, 7} << 4 << QList<int>{0, 5, 1, 3};
    }
    void topSizeList()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, limit);
        QFETCH(QList<int>, kept);
        MetList list(limit);
        for (int i = 0; i < sizes.size(); ++i)
            list.offer({sizes.at(i), i});
        // The list never holds more than the limit, and a negative limit acts as zero.
        QVERIFY(list.items().size() <= std::max(limit, 0));
        QList<int> got;
        // take() returns the kept items largest first, with equal sizes in walk order.
        for (const Met &m : list.take())
            got.append(m.order);
        QCOMPARE(got, kept);
    }

    // Parallel workers hand their finds over out of walk order; the walk order still decides.
    void topSizeListOrderNotArrival()
    {
        MetList list(2);
        // Offered in reverse walk order, the list still keeps the two earliest, 10 and 20, and the
        // 4 is too small to enter.
        list.offer({5, 30});
        list.offer({5, 20});
        list.offer({5, 10});
        list.offer({4, 0});
        QList<int> got;
        for (const Met &m : list.take())
            got.append(m.order);
        QCOMPARE(got, (QList<int>{10, 20}));
    }

    // Enough folders to bring the helper threads in, and many equal sizes so that only the
    // walk order can decide: the result must be the plain sequential walk's, every time.
    void largestFilesMatchesSequentialWalk()
    {
        QTemporaryDir tmp;
        QStringList entries;
        for (int d = 0; d < 60; ++d) {
            for (int s = 0; s < 4; ++s) {
                // 60 folders of 16 files sized 1 to 5 by the formula, so many sizes tie.
                for (int f = 0; f < 4; ++f)
                    entries << QStringLiteral("d%1/s%2/f%3:%4").arg(d).arg(s).arg(f).arg((d * 7 + s * 3 + f) % 5 + 1);
            }
            // A hidden folder and a package each hold a 900-byte file that would top the list if
            // counted. The zero-byte file is left out.
            entries << QStringLiteral("d%1/.hidden/big:900").arg(d) << QStringLiteral("d%1/A.app/big:900").arg(d)
                    << QStringLiteral("d%1/zero:0").arg(d);
        }
        QVERIFY(FixtureTree::build(tmp.path(), entries));

        QList<Platform::DeepSizeWalk::FileEntry> all;
        referenceWalk(tmp.path(), all);
        // stable_sort keeps the reference walk's order among equal sizes, which is the tie order
        // largestFiles must reproduce.
        std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.size > b.size; });
        qint64 sum = 0;
        for (const auto &e : all)
            sum += e.size;

        for (int round = 0; round < 5; ++round) {
            QCOMPARE(Platform::DeepSizeWalk::totalSize(tmp.path()), sum);
            for (int limit : {1, 25, 2000}) {
                const auto got = Platform::DeepSizeWalk::largestFiles(tmp.path(), limit);
                // A limit of 2000 exceeds the 960 counted files, so every one of them comes back.
                QCOMPARE(got.size(), std::min<qsizetype>(limit, all.size()));
                for (int i = 0; i < got.size(); ++i) {
                    QCOMPARE(got.at(i).path, all.at(i).path);
                    QCOMPARE(got.at(i).size, all.at(i).size);
                }
            }
        }
    }

    // Sizing many folders with one shared pool must give each the total of a walk of its own,
    // whatever mix of starting folders it is given and however the work is spread.
    void totalSizesMatchOneWalkEach_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("names");
        QStringList many;
        QStringList manyNames;
        for (int i = 0; i < 300; ++i) {
            many << QStringLiteral("p/item%1/a:%2").arg(i).arg(i + 1)
                 << QStringLiteral("p/item%1/s/b:%2").arg(i).arg(7 * i) << QStringLiteral("p/item%1/.h:1000").arg(i);
            // Every third folder adds a nested file and a package, so the folders differ in depth
            // and content.
            if (i % 3 == 0)
                many << QStringLiteral("p/item%1/s/t/c:5").arg(i) << QStringLiteral("p/item%1/X.app/big:900").arg(i);
            manyNames << QStringLiteral("item%1").arg(i);
        }
        QTest::newRow("many small folders") << many << manyNames;
        // The names cover a deep folder, an empty one, a package, a hidden folder, a file, a link,
        // the missing gone, and deep twice, so a repeated name gets its own result.
        QTest::newRow("every kind of starting point")
            << QStringList{"p/deep/a/b/c/d/f:11", "p/deep/a/g:4", "p/empty/",          "p/Tool.app/Contents/x:24",
                           "p/.hidden/y:8",       "p/file:99",    "p/link->%1/p/deep", "p/Lib.framework/z:3",
                           "p/deep2/.git/o:50",   "p/deep2/k:1"}
            << QStringList{"deep", "empty", "Tool.app",      ".hidden", "file",
                           "link", "gone",  "Lib.framework", "deep2",   "deep"};
        QTest::newRow("none") << QStringList{"p/"} << QStringList{};
    }
    void totalSizesMatchOneWalkEach()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, names);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const QString parent = tmp.path() + "/p";
        QList<qint64> each;
        QStringList paths;
        for (const QString &name : names) {
            paths << parent + '/' + name;
            each << Platform::DeepSizeWalk::totalSize(paths.last());
        }
        for (int round = 0; round < 3; ++round) {
            // Both forms must give each folder the total of its own walk: by full paths, and by
            // names relative to the opened parent.
            QCOMPARE(Platform::DeepSizeWalk::totalSizes(paths), each);
            const Platform::OpenFolder opened(parent);
            QVERIFY(opened.isOpen());
            QCOMPARE(Platform::DeepSizeWalk::totalSizes(opened, parent, names), each);
        }
    }

    // Sizing by names in an open folder never leaves it, and never enters a kernel file system.
    void totalSizesInAFolderStayInIt()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"p/sub/a:5", "p/sub/inner/b:6", "outside/c:100"}));
        const Platform::OpenFolder opened(tmp.path() + "/p");
        // Only sub gives a total, 5 + 6 = 11. The nested path sub/inner, .., ., the empty name and
        // ../outside all give 0.
        QCOMPARE(Platform::DeepSizeWalk::totalSizes(opened, tmp.path() + "/p",
                                                    {"sub", "sub/inner", "..", ".", "", "../outside"}),
                 (QList<qint64>{11, 0, 0, 0, 0, 0}));
        // A folder that is not open gives 0 for every name.
        QCOMPARE(Platform::DeepSizeWalk::totalSizes(Platform::OpenFolder(), tmp.path() + "/p", {"sub"}),
                 QList<qint64>{0});
#if SORVANE_LINUX_CALLS
        if (QFileInfo::exists("/proc/self"))
            QCOMPARE(Platform::DeepSizeWalk::totalSizes(Platform::OpenFolder("/"), "/", {"proc"}), QList<qint64>{0});
#endif
    }

    // A tree far deeper than the number of folders a walk keeps open must still be walked
    // whole: the deep part is reached by full paths once the held folders run out.
    void deepTreeBeyondHeldFolders()
    {
        QTemporaryDir tmp;
        QString path = tmp.path();
        for (int i = 0; i < 150; ++i) {
            path += "/n";
            // 150 levels, each with a one-byte side/f, plus the 1000-byte last at the bottom, give
            // 150 + 1000 = 1150.
            QVERIFY(FixtureTree::makeFile(path + "/side/f", 1));
        }
        QVERIFY(FixtureTree::makeFile(path + "/last", 1000));
        QCOMPARE(Platform::DeepSizeWalk::totalSize(tmp.path()), qint64(1150));
        const auto top = Platform::DeepSizeWalk::largestFiles(tmp.path(), 1);
        QCOMPARE(top.size(), 1);
        // The single largest file is the deepest one, reported by its full path.
        QCOMPARE(top.first().path, path + "/last");
    }
};

QTEST_GUILESS_MAIN(tst_DeepSizeWalk)
#include "tst_DeepSizeWalk.moc"
