/*
 * Tests a tree that opens folders one below another from a root, each test starting from a fresh
 * temporary folder that holds an empty "root" and an "outside/keep.txt" that must stay as it is. A
 * test builds a ConfinedTree over root, asks it for folders by relative path, writes files into
 * the descriptors it gets back and then checks the disk with plain path-based listings. The cases
 * cover reusing an open chain, replacing links that stand where folders belong, refusing "." and
 * "..", stopping at a file in the way, chains deeper than any path, a root reached through a link,
 * and new folders kept under temporary names until the walk leaves them.
 */
#include "DeepTree.h"
#include "Platform/Files/TemporaryName.h"
#include "Platform/Files/WholeFileWrite.h"
#include "Platform/Folders/ConfinedTree.h"
#include "Platform/Text/SystemError.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using Platform::ConfinedTree;

namespace {

// Counts this process's open descriptors by listing /proc/self/fd, so it needs Linux; only
// differences between two counts are used below.
int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

// Every entry below the folder at any depth, hidden ones too, as paths that start with "/" once
// the folder's own path is cut off, e.g. "/a/b/x.txt"; sorted so a comparison does not hang on
// listing order.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size());
    entries.sort();
    return entries;
}

}

// Each test runs between init and cleanup, so none sees what another left behind.
class tst_ConfinedTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void makesAndReusesFolders();
    void linksWhereFoldersBelongAreReplaced_data();
    void linksWhereFoldersBelongAreReplaced();
    void namesThatLeadOutAreRefused_data();
    void namesThatLeadOutAreRefused();
    void aFileInTheWayIsLeftAlone();
    void deepChainsKeepDescriptorsBounded();
    void aRootThatIsALinkIsFollowed();
    void newFoldersStayUnseenUntilTheWalkLeavesThem();
    void aNameTakenMeanwhileIsNeitherMergedNorReplaced_data();
    void aNameTakenMeanwhileIsNeitherMergedNorReplaced();

private:
    // The entries of a folder, each hidden one of the temporary folder form as "<new>".
    QStringList namesIn(const QString &rel) const
    {
        QStringList names;
        for (const QString &name : QDir(p(rel)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            names << (Platform::isTemporaryFolderName(QFile::encodeName(name).constData()) ? "<new>" : name);
        return names;
    }
    // A path inside this test's temporary folder.
    QString p(const QString &rel) const { return m_dir->filePath(rel); }
    // The same path in the file system's encoding, as the tree takes and reports its paths in
    // bytes.
    QByteArray n(const QString &rel) const { return QFile::encodeName(p(rel)); }
    // Made anew by init and dropped by cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ConfinedTree::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(TestFiles::makeDir(p("root")));
    // The file every test can check to be sure nothing was written, followed or removed outside
    // root.
    QVERIFY(TestFiles::write(p("outside/keep.txt"), "outside"));
}

void tst_ConfinedTree::cleanup()
{
    // Removed through DeepTree first, as deepChainsKeepDescriptorsBounded leaves a chain deeper
    // than a path-based call can reach.
    DeepTree::remove(m_dir->path());
    m_dir.reset();
}

void tst_ConfinedTree::makesAndReusesFolders()
{
    // A trailing slash on the root is accepted and dropped: rootPath gives "root" alone.
    ConfinedTree tree(n("root/"));
    QVERIFY(tree.isValid());
    QCOMPARE(tree.rootPath(), n("root"));
    QCOMPARE(tree.pathOf("a/b"), n("root/a/b"));
    QString error;
    const int ab = tree.folder("a/b/", &error);
    QVERIFY2(ab >= 0, qPrintable(error));
    QVERIFY(Platform::writeFileInFolder(ab, "x.txt", "x"));
    // A path the open chain already covers gives back the very descriptor handed out before.
    QCOMPARE(tree.folder("a/b"), ab); // the same chain, nothing opened again
    QVERIFY(Platform::writeFileInFolder(tree.folder("a/c/d"), "y.txt", "y"));
    QVERIFY(Platform::writeFileInFolder(tree.folder("a"), "z.txt", "z"));
    // An empty relative path is the root itself.
    QVERIFY(Platform::writeFileInFolder(tree.folder(""), "top.txt", "t"));
    QCOMPARE(entriesBelow(p("root")),
             (QStringList{"/a", "/a/b", "/a/b/x.txt", "/a/c", "/a/c/d", "/a/c/d/y.txt", "/a/z.txt", "/top.txt"}));
    // A second tree over one of the folders starts there.
    ConfinedTree inner(tree.folder("a/c"), tree.pathOf("a/c"));
    QVERIFY(Platform::writeFileInFolder(inner.folder("e"), "w.txt", "w"));
    QCOMPARE(TestFiles::read(p("root/a/c/e/w.txt")), QByteArray("w"));
}

void tst_ConfinedTree::linksWhereFoldersBelongAreReplaced_data()
{
    QTest::addColumn<QString>("linkAt");
    QTest::addColumn<QString>("pointsTo");
    // linkAt is where the link stands below root; pointsTo is its target, relative to the
    // temporary folder.
    QTest::newRow("first level, to a folder outside") << "a"
                                                      << "outside";
    QTest::newRow("first level, to nothing") << "a"
                                             << "nowhere";
    QTest::newRow("second level, to a file outside") << "a/b"
                                                     << "outside/keep.txt";
    QTest::newRow("last level, to a folder inside") << "a/b/c"
                                                    << "root/elsewhere";
}

void tst_ConfinedTree::linksWhereFoldersBelongAreReplaced()
{
    QFETCH(QString, linkAt);
    QFETCH(QString, pointsTo);
    QVERIFY(TestFiles::makeDir(p("root/elsewhere")));
    // Makes the link's parent folders, so only the link itself stands in the way.
    QVERIFY(TestFiles::makeDir(QFileInfo(p("root/" + linkAt)).path()));
    QVERIFY(QFile::link(p(pointsTo), p("root/" + linkAt)));
    ConfinedTree tree(n("root"));
    QList<QPair<QByteArray, QByteArray>> removed;
    tree.onLinkRemoved([&](const QByteArray &path, const QByteArray &target) { removed.append({path, target}); });
    QString error;
    const int fd = tree.folder("a/b/c", &error);
    QVERIFY2(fd >= 0, qPrintable(error));
    QVERIFY(Platform::writeFileInFolder(fd, "new.txt", "new"));
    // Exactly one link is told of, with its path and the target it was made with.
    QCOMPARE(removed, (QList<QPair<QByteArray, QByteArray>>{{n("root/" + linkAt), n(pointsTo)}}));
    QVERIFY(!QFileInfo(p("root/" + linkAt)).isSymLink());
    QCOMPARE(TestFiles::read(p("root/a/b/c/new.txt")), QByteArray("new"));
    // Only the link went: what it pointed to is as it was.
    QCOMPARE(entriesBelow(p("outside")), QStringList{"/keep.txt"});
    QCOMPARE(TestFiles::read(p("outside/keep.txt")), QByteArray("outside"));
    QVERIFY(QFileInfo(p("root/elsewhere")).isDir());
    // A dangling link is removed, not followed, so its target is never made.
    QVERIFY(!QFileInfo::exists(p("nowhere")));
}

void tst_ConfinedTree::namesThatLeadOutAreRefused_data()
{
    QTest::addColumn<QByteArray>("relative");
    QTest::newRow("up") << QByteArray("..");
    QTest::newRow("up from inside") << QByteArray("a/../../outside");
    // Even "." is refused, though it would stay inside the root.
    QTest::newRow("here") << QByteArray("a/./b");
}

void tst_ConfinedTree::namesThatLeadOutAreRefused()
{
    QFETCH(QByteArray, relative);
    ConfinedTree tree(n("root"));
    QString error;
    QCOMPARE(tree.folder(relative, &error), -1);
    QCOMPARE(error, Platform::errorText(EINVAL));
    // Nothing is made, not even the "a" that comes before the "..".
    QCOMPARE(entriesBelow(p("root")), QStringList());
}

void tst_ConfinedTree::aFileInTheWayIsLeftAlone()
{
    QVERIFY(TestFiles::write(p("root/a/file"), "data"));
    ConfinedTree tree(n("root"));
    bool told = false;
    tree.onLinkRemoved([&](const QByteArray &, const QByteArray &) { told = true; });
    QString error;
    // A file where a folder belongs gives ENOTDIR and is neither removed nor told of as a link.
    QCOMPARE(tree.folder("a/file/sub", &error), -1);
    QCOMPARE(error, Platform::errorText(ENOTDIR));
    QVERIFY(!told);
    QCOMPARE(TestFiles::read(p("root/a/file")), QByteArray("data"));
    QVERIFY(tree.folder("a/other", &error) >= 0); // the tree goes on
    // A root that does not exist leaves the tree invalid, with ENOENT kept as its error and every
    // folder refused.
    ConfinedTree missing(n("none"));
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.rootError(), ENOENT);
    QCOMPARE(missing.folder("a", &error), -1);
}

void tst_ConfinedTree::deepChainsKeepDescriptorsBounded()
{
    // Some 6,600 bytes of path: beyond what any path-based call can reach.
    QByteArray deep;
    for (int i = 0; i < 600; ++i)
        deep += (i ? "/" : "") + QByteArray("abcdefghij");
    const int before = openDescriptors();
    int most = 0;
    {
        ConfinedTree tree(n("root"));
        // Down, up to a folder the chain has left behind, and down again.
        for (const int depth : {600, 10, 600, 300, 599}) {
            // depth * 11 - 1 bytes keep the first depth names and the slashes between them: 10
            // gives 109 bytes.
            const QByteArray relative = deep.left(depth * 11 - 1);
            QString error;
            const int fd = tree.folder(relative, &error);
            QVERIFY2(fd >= 0, qPrintable(error));
            QVERIFY(Platform::writeFileInFolder(fd, QByteArray::number(depth).constData(), QByteArray::number(depth)));
            most = qMax(most, openDescriptors());
        }
    }
    // The tree never holds one descriptor per level: at no point are more than 40 open beyond the
    // count before.
    QVERIFY2(most - before <= 40, qPrintable(QString::number(most - before)));
    // Once the tree is gone, every descriptor it opened is closed.
    QCOMPARE(openDescriptors(), before);
    for (const int depth : {600, 10, 300, 599})
        QCOMPARE(DeepTree::read(p("root"), deep.left(depth * 11 - 1) + '/' + QByteArray::number(depth)),
                 std::optional<QByteArray>(QByteArray::number(depth)));
}

void tst_ConfinedTree::aRootThatIsALinkIsFollowed()
{
    // Whoever names the root chooses where it leads; below it, nothing is followed.
    QVERIFY(QFile::link(p("root"), p("root-link")));
    ConfinedTree tree(n("root-link"));
    QVERIFY(tree.isValid());
    QVERIFY(Platform::writeFileInFolder(tree.folder("a"), "x.txt", "x"));
    QCOMPARE(TestFiles::read(p("root/a/x.txt")), QByteArray("x"));
}

// A folder the tree makes for its owner is unseen until the walk is done with it: it has a name
// no one knows, what is below it has its own names, and it takes its name once the chain leaves
// it. A folder that was there already is no one's secret.
void tst_ConfinedTree::newFoldersStayUnseenUntilTheWalkLeavesThem()
{
    // An old folder that already exists, with a file of its own.
    QVERIFY(TestFiles::write(p("root/old/kept.txt"), "kept"));
    QList<QByteArray> notNamed;
    {
        ConfinedTree tree(n("root"));
        tree.onFolderNamed([&](const QByteArray &path, int errorNumber) {
            if (errorNumber != 0)
                notNamed << path;
        });
        // Only folders made below "old" are hidden; elsewhere new folders take their names at
        // once.
        tree.hideNewFoldersInside("old");
        QVERIFY(tree.folder("old") >= 0);
        QVERIFY(!tree.isUnseen());
        // Elsewhere, a new folder is made as ever.
        QVERIFY(Platform::writeFileInFolder(tree.folder("top/a"), "x.txt", "x"));
        QVERIFY(!tree.isUnseen());
        QCOMPARE(namesIn("root/top"), QStringList{"a"});

        // "new" stands in "old" under a temporary name, while "deeper" inside it has its own name.
        QVERIFY(Platform::writeFileInFolder(tree.folder("old/new/deeper"), "y.txt", "y"));
        QVERIFY(tree.isUnseen());
        QCOMPARE(namesIn("root/old"), (QStringList{"<new>", "kept.txt"}));
        QVERIFY(tree.folder("old/new") >= 0);
        QVERIFY(tree.isUnseen());
        // Left: named, with all it holds.
        QVERIFY(tree.folder("old") >= 0);
        QVERIFY(!tree.isUnseen());
        QCOMPARE(namesIn("root/old"), (QStringList{"kept.txt", "new"}));
        QCOMPARE(TestFiles::read(p("root/old/new/deeper/y.txt")), QByteArray("y"));

        // Met again, it is seen; one the walk is still in is named at the latest as the tree goes.
        QVERIFY(tree.folder("old/new/deeper") >= 0);
        QVERIFY(!tree.isUnseen());
        QVERIFY(Platform::writeFileInFolder(tree.folder("old/last"), "z.txt", "z"));
        // "last" is made while the walk is in it, so it is still hidden here.
        QCOMPARE(namesIn("root/old"), (QStringList{"<new>", "kept.txt", "new"}));
    }
    // The tree's end named "last" as well.
    QCOMPARE(namesIn("root/old"), (QStringList{"kept.txt", "last", "new"}));
    QCOMPARE(TestFiles::read(p("root/old/last/z.txt")), QByteArray("z"));
    QCOMPARE(notNamed, QList<QByteArray>());
    // Below an unseen root, every folder is unseen and has its own name from the start.
    {
        const Platform::FileDescriptor fd(::open(n("root/old").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // A tree whose root counts as unseen already.
        ConfinedTree below(fd.get(), n("root/old"), true);
        below.hideNewFoldersInside(QByteArray());
        QVERIFY(below.folder("fresh") >= 0);
        QVERIFY(below.isUnseen());
        QCOMPARE(namesIn("root/old"), (QStringList{"fresh", "kept.txt", "last", "new"}));
    }
}

void tst_ConfinedTree::aNameTakenMeanwhileIsNeitherMergedNorReplaced_data()
{
    QTest::addColumn<QString>("taker"); // what took the name: a folder with a file, a file or a link
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link") << "link";
}

void tst_ConfinedTree::aNameTakenMeanwhileIsNeitherMergedNorReplaced()
{
    QFETCH(QString, taker);
    ConfinedTree tree(n("root"));
    QList<QPair<QByteArray, int>> notNamed;
    tree.onFolderNamed([&](const QByteArray &path, int errorNumber) {
        if (errorNumber != 0)
            notNamed.append({path, errorNumber});
    });
    // An empty path hides every new folder, right below root too.
    tree.hideNewFoldersInside(QByteArray());
    // "a" is made hidden, with "b" inside it under its own name.
    QVERIFY(Platform::writeFileInFolder(tree.folder("a/b"), "ours.txt", "ours"));
    if (taker == u"folder")
        QVERIFY(TestFiles::write(p("root/a/theirs.txt"), "theirs"));
    else if (taker == u"file")
        QVERIFY(TestFiles::write(p("root/a"), "theirs"));
    else
        QVERIFY(QFile::link(p("outside"), p("root/a")));
    // Names every folder still hidden; "a" cannot take its name, as something else holds it.
    tree.nameNewFolders();
    // The failure is told once, with the path that could not be named and EEXIST.
    QCOMPARE(notNamed, (QList<QPair<QByteArray, int>>{{n("root/a"), EEXIST}}));
    // No folder under a temporary name is left in root beside what took "a".
    QCOMPARE(namesIn("root"), QStringList{"a"});
    if (taker == u"folder")
        QCOMPARE(entriesBelow(p("root/a")), QStringList{"/theirs.txt"});
    else if (taker == u"file")
        QCOMPARE(TestFiles::read(p("root/a")), QByteArray("theirs"));
    else
        QCOMPARE(QFileInfo(p("root/a")).symLinkTarget(), p("outside"));
    // Nothing was written through a link that took the name.
    QCOMPARE(entriesBelow(p("outside")), QStringList{"/keep.txt"});
}

QTEST_GUILESS_MAIN(tst_ConfinedTree)
#include "tst_ConfinedTree.moc"
