/*
 * Checks FolderSizeService, which lists one folder's children with their total sizes and can also
 * give a single recursive size. Trees are built with FixtureTree from short specs, and each result
 * is compared by name, size and kind in result order. Results come largest first, with ties kept
 * in the folder's listing order. Links, hidden names and names that are not UTF-8 are left out,
 * and bundles are sized whole only at the level itself. Hard-linked files must be counted once per
 * level, and FolderSizeNode's fraction and formatted size are checked on their own.
 */
#include "Services/FolderSizeService.h"

#include "FixtureTree.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "Platform/Text/ByteCountFormatter.h"
#include <QTemporaryDir>
#include <QTest>

class tst_FolderSizeService : public QObject
{
    Q_OBJECT
private slots:
    void scanLevel_data()
    {
        // As the rows use them, "path:size" makes a file, a trailing "/" makes an empty folder,
        // "a->b" makes a symbolic link with %1 standing for the temporary path, and "a=>b" makes a
        // second hard link.
        QTest::addColumn<QStringList>("entries");
        // name:size:d (d for a folder), in result order
        QTest::addColumn<QStringList>("nodes");
        // Docs totals its nested files, 300 + 200 = 500, which places it between big and small.
        QTest::newRow("files and folders, largest first")
            << QStringList{"t/small:10", "t/Docs/a:300", "t/Docs/sub/b:200", "t/big:4000"}
            << QStringList{"big:4000:f", "Docs:500:d", "small:10:f"};
        QTest::newRow("empty folder is listed last")
            << QStringList{"t/Empty/", "t/a:1"} << QStringList{"a:1:f", "Empty:0:d"};
        // Neither the link to the 9000-byte file nor the link to its folder appears in the level
        // or adds to it.
        QTest::newRow("links are left out")
            << QStringList{"outside/big:9000", "t/a:5", "t/tofile->%1/outside/big", "t/todir->%1/outside"}
            << QStringList{"a:5:f"};
        QTest::newRow("hidden children are left out and add nothing")
            << QStringList{"t/.hidden:99", "t/.dir/x:99", "t/Work/.DS_Store:99", "t/Work/w:1"}
            << QStringList{"Work:1:d"};
        // Tool.app adds nothing to Apps, leaving readme's 7 bytes, but as a direct child of the
        // level the next row sizes it at 5000.
        QTest::newRow("a bundle inside a child adds nothing to it")
            << QStringList{"t/Apps/Tool.app/Contents/bin:5000", "t/Apps/readme:7"} << QStringList{"Apps:7:d"};
        QTest::newRow("a bundle child itself is sized whole")
            << QStringList{"t/Tool.app/Contents/bin:5000"} << QStringList{"Tool.app:5000:d"};
        QTest::newRow("zero-byte file stays") << QStringList{"t/zero:0"} << QStringList{"zero:0:f"};
        QTest::newRow("names that are not UTF-8 are left out; inside a folder they count")
            << QStringList{"t/\\xff:50", "t/dir\\xff/x:60", "t/ok/in\\xff:7"} << QStringList{"ok:7:d"};
    }
    void scanLevel()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, nodes);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        // The folder is given with and without a trailing slash. Both must yield the same nodes,
        // and each url must name the child directly under t.
        for (const QString &folder : {tmp.path() + "/t", tmp.path() + "/t/"}) {
            const QList<FolderSizeNode> got = FolderSizeService::scanLevel(QUrl::fromLocalFile(folder));
            QStringList described;
            for (const FolderSizeNode &n : got) {
                described << QStringLiteral("%1:%2:%3").arg(n.name).arg(n.totalBytes).arg(n.isDirectory ? "d" : "f");
                QCOMPARE(n.url, QUrl::fromLocalFile(tmp.path() + "/t/" + n.name));
            }
            QCOMPARE(described, nodes);
        }
    }

    // A file with several hard links is measured once, as du does: it counts for the entry of
    // the level that is listed first among those holding one of its names, and the level's
    // entries still add up to the whole.
    void hardLinkedFileCountsOnce_data()
    {
        QTest::addColumn<QStringList>("entries");
        // name:own bytes, for each entry of the level holding a name of the 1000-byte file
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<qint64>("levelTotal");
        // f is 1000 bytes with a second name in B. Whichever of A and B is listed first takes the
        // 1000, so the total is 1000 + 1 + 2 + 4 = 1007, with C counted too.
        QTest::newRow("two folders") << QStringList{"t/A/f:1000", "t/A/a:1", "t/B/g=>t/A/f", "t/B/b:2", "t/C/c:4"}
                                     << QStringList{"A:1", "B:2"} << qint64(1007);
        QTest::newRow("a file of the level and a folder")
            << QStringList{"t/f:1000", "t/B/sub/g=>t/f", "t/B/b:2"} << QStringList{"f:0", "B:2"} << qint64(1002);
        QTest::newRow("two names in one folder")
            << QStringList{"t/A/f:1000", "t/A/g=>t/A/f", "t/A/a:1"} << QStringList{"A:1"} << qint64(1001);
        QTest::newRow("two names in the level itself")
            << QStringList{"t/f:1000", "t/g=>t/f", "t/h:5"} << QStringList{"f:0", "g:0"} << qint64(1005);
        // A name held outside the level still brings the file's 1000 bytes in through A, giving 1
        // + 1000 = 1001.
        QTest::newRow("a name outside the level")
            << QStringList{"out/f:1000", "t/A/g=>out/f", "t/A/a:1"} << QStringList{"A:1"} << qint64(1001);
        // Enough folders that the walk spreads over helper threads.
        QStringList many{"t/f:1000"};
        QStringList manyHolders{"f:0"};
        qint64 manyTotal = 1000;
        for (int i = 0; i < 60; ++i) {
            many << QStringLiteral("t/D%1/x/y/g=>t/f").arg(i) << QStringLiteral("t/D%1/own:%2").arg(i).arg(i + 1);
            manyHolders << QStringLiteral("D%1:%2").arg(i).arg(i + 1);
            // Each of the 60 folders adds its own i + 1 bytes, so the total is 1000 + 1830 = 2830.
            manyTotal += i + 1;
        }
        QTest::newRow("many folders") << many << manyHolders << manyTotal;
    }
    void hardLinkedFileCountsOnce()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, holders);
        QFETCH(qint64, levelTotal);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        QHash<QString, qint64> own;
        for (const QString &h : holders)
            own.insert(h.section(u':', 0, 0), h.section(u':', 1).toLongLong());
        QString first;
        // The holder met first in the folder's own listing is the one expected to carry the 1000
        // bytes.
        for (const QString &name :
             FixtureTree::namesInListingOrder(tmp.path() + "/t", QDir::AllEntries | QDir::NoDotAndDotDot))
            if (own.contains(name) && first.isEmpty())
                first = name;
        // Three rounds check that the outcome repeats from scan to scan, and recursiveSize must
        // give the level's total too.
        for (int round = 0; round < 3; ++round) {
            qint64 sum = 0;
            for (const FolderSizeNode &n : FolderSizeService::scanLevel(tmp.path() + "/t")) {
                sum += n.totalBytes;
                if (own.contains(n.name))
                    QCOMPARE(n.totalBytes, own.value(n.name) + (n.name == first ? 1000 : 0));
            }
            QCOMPARE(sum, levelTotal);
            QCOMPARE(FolderSizeService::recursiveSize(tmp.path() + "/t"), levelTotal);
        }
    }

    // A level opened through a link (a shortcut to a folder kept elsewhere) shows the folder it
    // names, under the path it was opened by; the links inside it are still left out.
    void levelOpenedThroughALink()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"real/a:5", "real/Docs/b:7", "real/out->%1/elsewhere",
                                                "elsewhere/c:900", "shortcut->%1/real"}));
        QStringList described;
        for (const FolderSizeNode &n : FolderSizeService::scanLevel(tmp.path() + "/shortcut")) {
            described << QStringLiteral("%1:%2").arg(n.name).arg(n.totalBytes);
            QCOMPARE(n.url, QUrl::fromLocalFile(tmp.path() + "/shortcut/" + n.name));
        }
        // Docs (7) precedes a (5) by size. out, a link inside real, is left out, so elsewhere's
        // 900 bytes never appear.
        QCOMPARE(described, (QStringList{"Docs:7", "a:5"}));
    }

    void scanLevelOfNothing()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"file:3"}));
        // A missing path, a regular file and an empty url each give an empty list.
        QVERIFY(FolderSizeService::scanLevel(QUrl::fromLocalFile(tmp.path() + "/missing")).isEmpty());
        QVERIFY(FolderSizeService::scanLevel(QUrl::fromLocalFile(tmp.path() + "/file")).isEmpty());
        QVERIFY(FolderSizeService::scanLevel(QUrl()).isEmpty());
        // The /proc check runs only where /proc/kcore exists.
        if (QFileInfo::exists("/proc/kcore"))
            QVERIFY(FolderSizeService::scanLevel(QUrl::fromLocalFile("/proc")).isEmpty());
    }

    // Equal sizes keep the directory's own listing order.
    void equalSizesKeepListingOrder()
    {
        QTemporaryDir tmp;
        QStringList entries;
        // Twelve 8-byte files tie on size, so their order can only come from the listing that
        // namesInListingOrder reads with QDir::Files.
        for (int i = 0; i < 12; ++i)
            entries << QStringLiteral("t/f%1:8").arg(i);
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const QStringList listing = FixtureTree::namesInListingOrder(tmp.path() + "/t", QDir::Files);
        QStringList got;
        for (const FolderSizeNode &n : FolderSizeService::scanLevel(tmp.path() + "/t"))
            got << n.name;
        QCOMPARE(got, listing);
    }

    void nodesGetFreshIds()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"t/a:1"}));
        const auto first = FolderSizeService::scanLevel(tmp.path() + "/t");
        const auto second = FolderSizeService::scanLevel(tmp.path() + "/t");
        // Each scan hands out new ids, so two scans of the same folder never share one.
        QVERIFY(!first.first().id.isNull());
        QVERIFY(first.first().id != second.first().id);
    }

    void fraction_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("expected");
        // A total of zero or below gives 0, and a part larger than the total is capped at 1; 5 of
        // 20 gives 0.25.
        QTest::newRow("zero total") << qint64(5) << qint64(0) << 0.0;
        QTest::newRow("negative total") << qint64(5) << qint64(-1) << 0.0;
        QTest::newRow("a quarter") << qint64(5) << qint64(20) << 0.25;
        QTest::newRow("capped at one") << qint64(30) << qint64(20) << 1.0;
    }
    void fraction()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, total);
        QFETCH(double, expected);
        const FolderSizeNode node("n", QUrl::fromLocalFile("/n"), bytes, false);
        QCOMPARE(node.fraction(total), expected);
        QCOMPARE(node.formattedSize(), Platform::formatByteCount(bytes));
    }

    void recursiveSizeByUrlOrPath()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"t/a:10", "t/b/c:5"}));
        // t holds 10 bytes and b/c holds 5, so both the path and the url forms give 15, and a
        // missing path gives 0.
        QCOMPARE(FolderSizeService::recursiveSize(tmp.path() + "/t"), qint64(15));
        QCOMPARE(FolderSizeService::recursiveSize(QUrl::fromLocalFile(tmp.path() + "/t")), qint64(15));
        QCOMPARE(FolderSizeService::recursiveSize(tmp.path() + "/missing"), qint64(0));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, and the .moc include serves the
// Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(tst_FolderSizeService)
#include "tst_FolderSizeService.moc"
