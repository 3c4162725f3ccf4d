/*
 * Exercises FileScanner's skip rule, its counts and its two walk modes against real trees built in
 * temporary folders. skipRule walks each case with Platform::DeepEnumerator and asks
 * FileScanner::shouldSkip about one entry. The other tests compare scan, which gives files and
 * bytes, with countItems, which gives entries without sizes, on a fixture tree whose expected
 * counts come from BackupFixture. Sequential and Parallel walks must agree, source lists may hold
 * disabled, missing or nested folders, and a byte total past the 64-bit range must stop at its
 * maximum. Folders made unreadable are unlocked before any comparison that could end a test early.
 */
#include "BackupFixture.h"
#include "DeepTree.h"
#include "HugeSparseFiles.h"
#include "PermissionsEnforced.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "Services/FileScanner.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include <sys/stat.h>

// Registering the Walk enum as a metatype lets it be a column of a data table, as
// bytesBeyondTheRangeStayAtItsEnd_data uses it.
Q_DECLARE_METATYPE(FileScanner::Walk)

class tst_FileScanner : public QObject
{
    Q_OBJECT

private slots:
    void skipRule_data();
    void skipRule();
    void countsTheFixtureTree();
    void parallelEstimateCountsWhatTheWalkInOrderCounts();
    void scanSources_data();
    void scanSources();
    void bytesBeyondTheRangeStayAtItsEnd_data();
    void bytesBeyondTheRangeStayAtItsEnd();
};

void tst_FileScanner::skipRule_data()
{
    // skipped is the expected answer of shouldSkip for the entry called name; contentsWalked is
    // whether the walk reaches the inner.txt placed below that entry or behind its link.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, folder, link-to-folder, link-to-file
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<bool>("contentsWalked");

    QTest::newRow("plain folder") << "Projects"
                                  << "folder" << false << true;
    QTest::newRow("plain file") << "notes.txt"
                                << "file" << false << false;
    QTest::newRow("node_modules folder") << "node_modules"
                                         << "folder" << true << false;
    QTest::newRow("build folder") << "build"
                                  << "folder" << true << false;
    QTest::newRow("DerivedData folder") << "DerivedData"
                                        << "folder" << true << false;
    QTest::newRow("__pycache__ folder") << "__pycache__"
                                        << "folder" << true << false;
    // Skipped folder names match only in their exact letter case, while the bundle, disk image and
    // other extensions below match in any case, as the .APP, .DMG and .TMP rows show.
    QTest::newRow("Build: other letter case") << "Build"
                                              << "folder" << false << true;
    QTest::newRow("Node_Modules: other letter case") << "Node_Modules"
                                                     << "folder" << false << true;
    // A listed folder name such as build does not make a file of that name skipped.
    QTest::newRow("file named build") << "build"
                                      << "file" << false << false;
    QTest::newRow("file named cache") << "cache"
                                      << "file" << false << false;
    QTest::newRow("app bundle") << "Tool.app"
                                << "folder" << true << false;
    QTest::newRow("APP bundle in capitals") << "Tool.APP"
                                            << "folder" << true << false;
    QTest::newRow("framework bundle") << "Kit.framework"
                                      << "folder" << true << false;
    QTest::newRow("disk image in capitals") << "Installer.DMG"
                                            << "file" << true << false;
    QTest::newRow("tmp file") << "swap.TMP"
                              << "file" << true << false;
    QTest::newRow("object file") << "main.o"
                                 << "file" << true << false;
    QTest::newRow("dylib file") << "libx.dylib"
                                << "file" << true << false;
    // Only the text after the last dot is tested, and a name with no dot, such as o, has no
    // extension at all.
    QTest::newRow("only the last extension counts") << "image.dmg.txt"
                                                    << "file" << false << false;
    QTest::newRow("extension without a name part") << "o"
                                                   << "file" << false << false;
    // The folder test follows a link; a link is never walked into either way.
    QTest::newRow("link to a folder named like a skipped one") << "node_modules"
                                                               << "link-to-folder" << true << false;
    QTest::newRow("link to a plain folder") << "Shortcut"
                                            << "link-to-folder" << false << false;
    QTest::newRow("link to a file") << "alias.txt"
                                    << "link-to-file" << false << false;
}

void tst_FileScanner::skipRule()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, skipped);
    QFETCH(bool, contentsWalked);

    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    // The link targets sit beside root, not in it, so inner.txt can only be met under root by
    // descending into a real folder or by following a link.
    QVERIFY(TestFiles::write(dir.path() + "/elsewhere/inner.txt", "x"));
    QVERIFY(TestFiles::write(dir.path() + "/elsewhere.txt", "x"));
    if (kind == "file")
        QVERIFY(TestFiles::write(root + "/" + name, "x"));
    else if (kind == "folder")
        QVERIFY(TestFiles::write(root + "/" + name + "/inner.txt", "x"));
    else if (kind == "link-to-folder")
        QVERIFY(TestFiles::makeDir(root) && QFile::link(dir.path() + "/elsewhere", root + "/" + name));
    else
        QVERIFY(TestFiles::makeDir(root) && QFile::link(dir.path() + "/elsewhere.txt", root + "/" + name));

    Platform::DeepEnumerator enumerator(root);
    bool answer = false;
    bool sawEntry = false;
    bool sawInner = false;
    // The whole tree is walked, and shouldSkip is called while the enumerator stands on the entry,
    // before next moves it on.
    while (enumerator.next()) {
        if (enumerator.name() == name) {
            sawEntry = true;
            answer = FileScanner::shouldSkip(enumerator);
        } else if (enumerator.name() == "inner.txt") {
            sawInner = true;
        }
    }
    // Without this check, a row expecting false would pass even if the entry were never listed.
    QVERIFY(sawEntry);
    QCOMPARE(answer, skipped);
    QCOMPARE(sawInner, contentsWalked);
}

void tst_FileScanner::countsTheFixtureTree()
{
    QTemporaryDir dir;
    const PermissionsEnforced permissions; // keeps the unreadable folder unreadable, also for root
    const BackupFixture::Tree tree = BackupFixture::make(dir.path());
    QVERIFY(!tree.root.isEmpty());
    const FileScanner::ScanResult result = FileScanner::scan({sourceAt(tree.root)});
    const FileScanner::ScanResult items = FileScanner::countItems({sourceAt(tree.root)});
    // Both walks run before unlocking, so the unreadable folder is still unreadable while they
    // read the tree.
    BackupFixture::unlock(tree);
    // What the copy copies: regular files and links to files, with the link's own size. Hidden
    // entries, skipped folders and bundles, links to folders and the unreadable folder add nothing.
    QCOMPARE(result.fileCount, qint64(tree.copied.size()));
    QCOMPARE(result.totalBytes, tree.copiedBytes);
    // What the copy counts as skipped: one for each folder or file the skip rule leaves out, and
    // one for the folder it cannot enter.
    QCOMPARE(result.passedOverCount, qint64(tree.skippedItems));
    // itemCount is expected to be the copied files plus the skipped items: the same entries scan
    // counts, with no size read.
    QCOMPARE(items.itemCount(), qint64(tree.copied.size() + tree.skippedItems));
    QCOMPARE(items.totalBytes, qint64(0)); // the run's own estimate reads no size
}

void tst_FileScanner::parallelEstimateCountsWhatTheWalkInOrderCounts()
{
    QTemporaryDir dir;
    const PermissionsEnforced permissions; // keeps the unreadable folders unreadable, also for root
    const BackupFixture::Tree tree = BackupFixture::make(dir.path());
    QVERIFY(!tree.root.isEmpty());
    // Beyond what a path can name, with what the skip rule leaves out down there too.
    const QByteArray chain = DeepTree::makeChain(tree.root + "/deep", 420, "abcdefghij");
    QVERIFY(!chain.isEmpty());
    // end starts at 10 and grows by 11 * 60. With ten-letter names and one separator per level,
    // each cut ends right after a name, every 60 levels down the chain.
    for (qsizetype end = 10; end <= chain.size(); end += 11 * 60) {
        const QByteArray level = chain.left(end);
        // Every chosen level gets a folder left out by name, a bundle, a plain folder and a hidden
        // one, so the skip rule is also met at depths reached only through the chain.
        for (const QByteArray folder : {"/node_modules", "/Kit.framework", "/side", "/.hidden"})
            QVERIFY(DeepTree::makeFolder(tree.root + "/deep", level + folder));
        QVERIFY(DeepTree::write(tree.root + "/deep", level + "/node_modules/x.js", "skipped"));
        QVERIFY(DeepTree::write(tree.root + "/deep", level + "/Kit.framework/Kit", "skipped"));
        QVERIFY(DeepTree::write(tree.root + "/deep", level + "/.hidden/h.txt", "hidden"));
        QVERIFY(DeepTree::write(tree.root + "/deep", level + "/side/kept.txt", "kept"));
        QVERIFY(DeepTree::write(tree.root + "/deep", level + "/lib.o", "object"));
    }
    QVERIFY(DeepTree::write(tree.root + "/deep", chain + "/bottom.txt", "deep down"));
    // Names listed in a folder that cannot be searched: counted, their sizes out of reach.
    QVERIFY(TestFiles::write(tree.root + "/listOnly/one.txt", "1"));
    QVERIFY(TestFiles::write(tree.root + "/listOnly/two.txt", "22"));
    // Owner read alone, with no execute bit, is what makes the folder listable but not searchable.
    QVERIFY(QFile::setPermissions(tree.root + "/listOnly", QFile::ReadOwner));
    // A named pipe and a link to a path that does not exist give both walks entries that are not
    // regular files or folders.
    QVERIFY(::mkfifo(QFile::encodeName(tree.root + "/pipe").constData(), 0600) == 0);
    QVERIFY(QFile::link(tree.root + "/nowhere", tree.root + "/broken-link"));
    // Build with a capital is not a skipped name, so the walk reaches this link. Its name,
    // node_modules, is one the skip rule answers yes for even on a link, as skipRule shows.
    QVERIFY(QFile::link(tree.root + "/sub", tree.root + "/Build/node_modules"));
    // The run's own folder inside a source, which its count keeps out of.
    QVERIFY(TestFiles::write(tree.root + "/Backups/Sorvane/Latest/copy.txt", "copy"));
    struct stat st;
    // FileIdentity is built from the stat record of the run's folder, and only countItems is given
    // it.
    QVERIFY(::stat(QFile::encodeName(tree.root + "/Backups/Sorvane").constData(), &st) == 0);
    const Platform::FileIdentity ownFolder = Platform::FileIdentity::of(st);
    // sub is nested in root and so is counted again. The third source is passed false, and
    // scanSources shows that a disabled source adds nothing.
    const QList<BackupSource> sources{sourceAt(tree.root), sourceAt(tree.root + "/sub"),
                                      sourceAt(tree.root + "/Fotos Sommer", false)};

    using Walk = FileScanner::Walk;
    const FileScanner::ScanResult inOrder = FileScanner::scan(sources, Walk::Sequential);
    const FileScanner::ScanResult spread = FileScanner::scan(sources, Walk::Parallel);
    const FileScanner::ScanResult runInOrder = FileScanner::countItems(sources, ownFolder, Walk::Sequential);
    const FileScanner::ScanResult runSpread = FileScanner::countItems(sources, ownFolder, Walk::Parallel);
    // With no own folder given, the file under Backups is counted too, which is the one extra item
    // checked at the end.
    const FileScanner::ScanResult runWithOwn = FileScanner::countItems(sources, std::nullopt, Walk::Parallel);
    // Permissions are restored and the deep chain is removed before any QCOMPARE, because a failed
    // comparison returns from the test and would leave them in place.
    BackupFixture::unlock(tree);
    QFile::setPermissions(tree.root + "/listOnly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(DeepTree::remove(tree.root + "/deep"));

    QCOMPARE(spread.fileCount, inOrder.fileCount);
    QCOMPARE(spread.totalBytes, inOrder.totalBytes);
    QCOMPARE(spread.passedOverCount, inOrder.passedOverCount);
    // countItems reads no sizes, so only its counts are compared.
    QCOMPARE(runSpread.fileCount, runInOrder.fileCount);
    QCOMPARE(runSpread.passedOverCount, runInOrder.passedOverCount);
    // Each part was met: the deep files, the files of the second source, and the own folder kept out.
    QVERIFY(inOrder.fileCount > qint64(tree.copied.size()) + 8);
    QCOMPARE(runWithOwn.itemCount(), runSpread.itemCount() + 1);
}

void tst_FileScanner::scanSources_data()
{
    QTest::addColumn<QStringList>("sources"); // relative folder; "-" prefix = disabled; "/" suffix kept
    QTest::addColumn<qint64>("files");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("no sources") << QStringList() << qint64(0) << qint64(0);
    QTest::newRow("all disabled") << QStringList{"-A", "-B"} << qint64(0) << qint64(0);
    QTest::newRow("one") << QStringList{"A"} << qint64(2) << qint64(3);
    QTest::newRow("disabled one left out") << QStringList{"A", "-B"} << qint64(2) << qint64(3);
    // The missing folder adds nothing, leaving B's one 4-byte file.
    QTest::newRow("missing one adds nothing") << QStringList{"Missing", "B"} << qint64(1) << qint64(4);
    // A holds one (1 byte) and inner/two (2 bytes). Adding A/inner counts two again, giving 3
    // files and 5 bytes.
    QTest::newRow("nested counts twice") << QStringList{"A", "A/inner"} << qint64(3) << qint64(5);
    QTest::newRow("final slash") << QStringList{"A/"} << qint64(2) << qint64(3);
}

void tst_FileScanner::scanSources()
{
    QFETCH(QStringList, sources);
    QFETCH(qint64, files);
    QFETCH(qint64, bytes);
    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.path() + "/A/one", "1"));
    QVERIFY(TestFiles::write(dir.path() + "/A/inner/two", "22"));
    QVERIFY(TestFiles::write(dir.path() + "/B/four", "4444"));
    QList<BackupSource> list;
    // s is taken by value so the leading '-' can be stripped before the path is built.
    for (QString s : sources) {
        const bool enabled = !s.startsWith('-');
        if (!enabled)
            s.remove(0, 1);
        list << BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(dir.path() + "/" + s), enabled);
    }
    const FileScanner::ScanResult result = FileScanner::scan(list);
    QCOMPARE(result.fileCount, files);
    QCOMPARE(result.totalBytes, bytes);
}

void tst_FileScanner::bytesBeyondTheRangeStayAtItsEnd_data()
{
    QTest::addColumn<FileScanner::Walk>("walk");
    QTest::newRow("spread over threads") << FileScanner::Walk::Parallel;
    QTest::newRow("in order") << FileScanner::Walk::Sequential;
}

// Files whose logical sizes add up beyond the 64-bit range (sparse files may claim exabytes)
// give the largest count as the estimate, never one that wrapped around to look small.
void tst_FileScanner::bytesBeyondTheRangeStayAtItsEnd()
{
    QFETCH(FileScanner::Walk, walk);
    const HugeSparseFiles huge({"A/a", "A/b", "A/inner/c", "B/d"});
    // The test is skipped, with the helper's reason, where the file system cannot make the sparse
    // files.
    if (!huge.isValid())
        QSKIP(qPrintable(huge.whyNot()));
    // A holds a, b and inner/c, and B holds d, so there are four files in two sources.
    const QList<BackupSource> sources{BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(huge.path() + "/A"), true),
                                      BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(huge.path() + "/B"), true)};
    const FileScanner::ScanResult result = FileScanner::scan(sources, walk);
    QCOMPARE(result.fileCount, qint64(4));
    QCOMPARE(result.totalBytes, std::numeric_limits<qint64>::max());
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_FileScanner)
#include "tst_FileScanner.moc"
