/*
 * Counts the process's open descriptors through /proc/self/fd before and after each of several
 * platform operations, and requires the two counts to match. Each row is chosen to make the
 * operation stop part-way: a link on the path being opened, a folder or an oversized file where a
 * regular file is asked for, a file where a tree expects a folder, a walk that passes an excluded
 * folder, or a size walk on a kernel file system. The fixture tree is built before the first
 * count, so only descriptors the operation itself opens can make the counts differ.
 */
#include "Platform/Files/OpenFolder.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Folders/ConfinedTree.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/ParallelEnumerator.h"

#include "FixtureTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

namespace {

int openDescriptors()
{
    // A descriptor used to read this listing shows up in every count alike, so only a difference
    // between two counts means something.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

Platform::FileIdentity identityOf(const QString &path)
{
    // The walks exclude a folder by its stat identity rather than by its path, so the folder's
    // stat data is read here.
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return Platform::FileIdentity::of(st);
}

}

// Operations that open descriptors and then stop part-way, on purpose or because of what they
// found: every descriptor they opened is closed again, whichever way they left.
class tst_DescriptorLeaks : public QObject
{
    Q_OBJECT

private slots:
    void nothingLeftOpen_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("folder with a link half-way down") << "open folder";
        QTest::newRow("a folder opened as a regular file") << "regular file: folder";
        QTest::newRow("a regular file above the bound") << "regular file: too large";
        QTest::newRow("a file where a tree's folder belongs") << "confined tree";
        QTest::newRow("ordered walk past an excluded folder") << "deep enumerator";
        QTest::newRow("parallel walk past an excluded folder") << "parallel enumerator";
        QTest::newRow("size walk started on a kernel file system") << "size walk";
    }
    void nothingLeftOpen()
    {
        QFETCH(QString, operation);
        if (!QDir(QStringLiteral("/proc/self/fd")).exists())
            QSKIP("the system does not list a process's descriptors");
        QTemporaryDir tmp;
        // The entry a/link is a link to t/a/b, so a/link/c leads through a link half-way down;
        // a/b/c is a file, and a/skip holds content below it that an excluded walk must not enter.
        QVERIFY(FixtureTree::build(tmp.path(), {"t/a/b/c:3", "t/a/link->%1/t/a/b", "t/big:4096", "t/a/skip/d/e:1",
                                                "t/a/skip/f:2", "t/file:1"}));
        const QString root = tmp.path() + QStringLiteral("/t");
        // Taken after the tree is built and before the operation, so nothing the fixture opened is
        // counted.
        const int before = openDescriptors();
        if (operation == u"open folder") {
            // The folder object is destroyed at the end of this block, before the final count, so
            // any descriptor it kept would show.
            const Platform::OpenFolder folder(root + QStringLiteral("/a/link/c"), tmp.path());
            QVERIFY(!folder.isOpen());
        } else if (operation.startsWith(u"regular file")) {
            QFile file;
            const bool folder = operation.endsWith(u"folder");
            const Platform::Result<> opened =
                Platform::openRegularFile(root + (folder ? QStringLiteral("/a") : QStringLiteral("/big")), file, 10);
            QCOMPARE(opened.error(), folder ? Platform::kNotRegularFile : EFBIG);
        } else if (operation == u"confined tree") {
            Platform::ConfinedTree tree(QFile::encodeName(root));
            // A descriptor of zero or more means a/b opened; a/b/c is a file, so asking for
            // a/b/c/d must fail with -1.
            QVERIFY(tree.folder("a/b") >= 0);
            QCOMPARE(tree.folder("a/b/c/d"), -1);
        } else if (operation == u"deep enumerator") {
            Platform::DeepEnumerator walk(root);
            walk.exclude(identityOf(root + QStringLiteral("/a/skip")));
            QVERIFY(walk.isValid());
            int entries = 0;
            while (walk.next()) {
                // Each entry is asked for its folder error, as a caller would, so that path is
                // covered by the count too.
                walk.folderError();
                ++entries;
            }
            QCOMPARE(entries, 7); // a, a/b, a/b/c, a/link, a/skip (not entered), big, file
        } else if (operation == u"parallel enumerator") {
            // The callback may run on several threads at once, so the counter is atomic.
            std::atomic<int> entries{0};
            QVERIFY(Platform::ParallelEnumerator::walk(
                root, identityOf(root + QStringLiteral("/a/skip")),
                [&entries](Platform::WalkEntry &entry, int) {
                    entry.folderError();
                    ++entries;
                },
                4));
            // The same seven entries as the ordered walk: the excluded folder is listed but not
            // entered.
            QCOMPARE(entries.load(), 7);
        } else if (operation == u"size walk") {
            if (!Platform::DeepSizeWalk::isOnVirtualFileSystem(QStringLiteral("/proc/self")))
                QSKIP("no kernel file system at /proc here");
            // On a kernel file system the size walk is expected to report 0.
            QCOMPARE(Platform::DeepSizeWalk::totalSize(QStringLiteral("/proc/self")), 0);
        } else {
            QFAIL("unknown operation");
        }
        QCOMPARE(openDescriptors(), before);
    }
};

QTEST_GUILESS_MAIN(tst_DescriptorLeaks)
#include "tst_DescriptorLeaks.moc"
