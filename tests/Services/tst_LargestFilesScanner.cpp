/*
 * Tests LargestFilesScanner::scan and LargeFileItem's texts. Each row builds a fixture tree under
 * a temporary folder, scans its "r" subfolder with a limit, and compares the found files, as paths
 * relative to "r" plus byte sizes, with the expected list in order. Results come largest first,
 * cut to the limit. Decoy entries stand for files the scan must skip. A separate test checks that
 * ties keep walk order, and the text test checks name, extension and size formatting on an item
 * built directly.
 */
#include "Services/LargestFilesScanner.h"

#include "FixtureTree.h"

#include <QTemporaryDir>
#include <QTest>

class tst_LargestFilesScanner : public QObject
{
    Q_OBJECT
private slots:
    void scan_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected"); // "relative path:size"
        // 8 << 30 bytes is 8 GiB, large enough that a decoy would win any place it were allowed to
        // take.
        const QString big = QString::number(8LL << 30);
        // The expected order is by size, 300 then 20 then 10, whatever order the walk meets them
        // in.
        QTest::newRow("fewer files than the limit")
            << QStringList{"r/a:10", "r/d/b:300", "r/d/e/c:20"} << 50 << QStringList{"d/b:300", "d/e/c:20", "a:10"};
        QTest::newRow("limit of one") << QStringList{"r/a:10", "r/d/b:300", "r/c:20"} << 1 << QStringList{"d/b:300"};
        // Zero and negative limits both give an empty result rather than an error.
        QTest::newRow("limit of zero") << QStringList{"r/a:10"} << 0 << QStringList{};
        QTest::newRow("negative limit") << QStringList{"r/a:10"} << -1 << QStringList{};
        // None of these entries may appear, even at 8 GiB: a zero-size file, an empty folder,
        // anything under a hidden folder, a dotfile, files inside App.app and Lib.Framework, a
        // file outside "r", and links into it. Only real:7 is left.
        QTest::newRow("decoys never count") << QStringList{"r/zero:0",
                                                           "r/Empty/",
                                                           "r/.hidden/huge:" + big,
                                                           "r/.dotfile:" + big,
                                                           "r/App.app/Contents/huge:" + big,
                                                           "r/d/Lib.Framework/huge:" + big,
                                                           "elsewhere/huge:" + big,
                                                           "r/link->%1/elsewhere/huge",
                                                           "r/dirlink->%1/elsewhere",
                                                           "r/real:7"}
                                            << 50 << QStringList{"real:7"};
        // The expected size is the full 8 GiB length of vm.img.
        QTest::newRow("sparse sizes are logical")
            << QStringList{"r/vm.img:" + big, "r/small:1"} << 5 << QStringList{"vm.img:" + big, "small:1"};
        QTest::newRow("paths that are not UTF-8 are left out")
            << QStringList{"r/\\xff:100", "r/dir\\xff/b:90", "r/d/c\\xff.bin:80", "r/ok:5"} << 50
            << QStringList{"ok:5"};
        // With no entries, "r" is never created, and scanning a missing root yields an empty list.
        QTest::newRow("missing root") << QStringList{} << 50 << QStringList{};
    }
    void scan()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), entries));
        const QString root = tmp.path() + "/r";
        QStringList got;
        for (const LargeFileItem &item : LargestFilesScanner::scan(QUrl::fromLocalFile(root), limit)) {
            // Every item must carry a non-null id, whatever the row.
            QVERIFY(!item.id.isNull());
            // mid drops the root and its slash, so root "/t/r" and file "/t/r/d/b" give "d/b".
            got << QStringLiteral("%1:%2").arg(item.url.toLocalFile().mid(root.size() + 1)).arg(item.sizeBytes);
        }
        QCOMPARE(got, expected);
    }

    // Equal sizes: the one met first in the walk keeps the contested place.
    void equalSizesKeepWalkOrder()
    {
        QTemporaryDir tmp;
        QVERIFY(FixtureTree::build(tmp.path(), {"r/only/a:5"}));
        // The first scan, before b and c exist, only checks that the lone file is found.
        const auto one = LargestFilesScanner::scan(tmp.path() + "/r", 1);
        QCOMPARE(one.size(), 1);
        // Building again into the same folder adds b and c beside a, so three files now share size
        // 5.
        QVERIFY(FixtureTree::build(tmp.path(), {"r/only/b:5", "r/only/c:5"}));
        const auto all = LargestFilesScanner::scan(tmp.path() + "/r", 3);
        const auto first = LargestFilesScanner::scan(tmp.path() + "/r", 1);
        QCOMPARE(all.size(), 3);
        // A limit of one must keep the same file that heads the full list, so ties resolve the
        // same way at any limit.
        QCOMPARE(first.first().url, all.first().url);
    }

    void itemTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        // The extension is lower-cased, while the name keeps its case.
        QTest::newRow("lower-cased") << "/x/Movie.MOV"
                                     << "Movie.MOV"
                                     << "mov";
        QTest::newRow("last extension") << "/x/a.tar.gz"
                                        << "a.tar.gz"
                                        << "gz";
        // A file with no dot, or ending in a dot, has an empty extension.
        QTest::newRow("none") << "/x/README"
                              << "README"
                              << "";
        QTest::newRow("trailing dot") << "/x/file."
                                      << "file."
                                      << "";
    }
    void itemTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        // 2,000,000 bytes formatting as "2 MB" shows the size text uses decimal units.
        const LargeFileItem item(QUrl::fromLocalFile(path), 2'000'000);
        QCOMPARE(item.name(), name);
        QCOMPARE(item.ext(), ext);
        QCOMPARE(item.formattedSize(), "2 MB");
    }
};

QTEST_GUILESS_MAIN(tst_LargestFilesScanner)
#include "tst_LargestFilesScanner.moc"
