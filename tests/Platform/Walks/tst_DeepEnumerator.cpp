/*
 * Exercises DeepEnumerator, which walks a folder tree one entry per next() call, against a fixture
 * that init() rebuilds for every test and cleanup() removes. The walks check pre-order with hidden
 * names left out, and check that skipDescendants() and exclude() keep a folder's contents out.
 * They check that links are reported but not followed, and that unreadable folders and kernel file
 * systems are reported through folderError() or refused without being entered. Two tests build
 * very deep trees and count the entries of /proc/self/fd, checking that the walk holds a bounded
 * number of descriptors and gives all of them back. Free and total disk space queries for a path
 * are tested at the end.
 */
#include "DeepTree.h"
#include "PermissionsEnforced.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using Platform::DeepEnumerator;

namespace {

// Holds everything one walk recorded, keyed by relative path. order keeps the sequence for the
// pre-order checks, and the hashes keep the answers read while the enumerator stood on each entry.
struct Seen
{
    QStringList order;
    QHash<QString, Platform::EntryType> types;
    QHash<QString, bool> followsToDir;
    QHash<QString, int> depths;
};

// Runs a full walk of root and records every entry. For a relative path listed in skipInto, it
// calls skipDescendants() while the enumerator stands on that entry.
Seen walk(const QString &root, const QStringList &skipInto = {})
{
    Seen seen;
    DeepEnumerator e(root);
    while (e.next()) {
        const QString rel = e.relativePath();
        seen.order << rel;
        seen.types.insert(rel, e.type());
        seen.followsToDir.insert(rel, e.isDirectoryFollowingLinks());
        seen.depths.insert(rel, e.depth());
        if (skipInto.contains(rel))
            e.skipDescendants();
    }
    return seen;
}

}

class tst_DeepEnumerator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void walksPreOrderWithoutHiddenEntries();
    void skipDescendantsLeavesOnlyThatFolderOut();
    void linksAreReturnedButNeverEntered();
    void unreadableFolderIsReturnedButNotEntered();
    void rootForms_data();
    void rootForms();
    void fileSizeIsTheEntrysOwn();
    void deepTreeKeepsDescriptorsBounded();
    void walksBeyondThePathLimit();
    void excludedFolderIsReturnedButNotEntered();
    void kernelFileSystemsAreNotEntered();
    void diskSpace_data();
    void diskSpace();

private:
    // Owned by the test object, created in init() and deleted in cleanup(), so each test starts
    // from a fresh tree.
    QTemporaryDir *m_dir = nullptr;
    QString m_root;
};

void tst_DeepEnumerator::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The tree lives in a src subfolder, which cleanup() removes with DeepTree::remove before the
    // temporary folder is deleted.
    m_root = m_dir->path() + "/src";
    QVERIFY(TestFiles::write(m_root + "/top.txt", "top"));
    QVERIFY(TestFiles::write(m_root + "/a/x.txt", "x"));
    QVERIFY(TestFiles::write(m_root + "/a/b/y.txt", "yy"));
    QVERIFY(TestFiles::write(m_root + "/a/b/c/z.txt", "zzz"));
    // A name with umlauts and spaces, which must come back intact through relativePath().
    QVERIFY(TestFiles::write(m_root + "/Grüße mit Leerzeichen/ö ü.txt", "umlaut"));
    // A hidden folder and a dot file: neither these entries nor anything inside them may come back
    // from a walk.
    QVERIFY(TestFiles::write(m_root + "/.hidden/inside.txt", "h"));
    QVERIFY(TestFiles::write(m_root + "/a/.dotfile", "d"));
    // An empty folder, which is returned as an entry and, in rootForms, used as a root that yields
    // no entries.
    QVERIFY(TestFiles::makeDir(m_root + "/empty"));
}

void tst_DeepEnumerator::cleanup()
{
    // Give back permissions a test took away, so the folder can be removed.
    QFile::setPermissions(m_root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DeepTree::remove(m_root); // beyond the path limit, the temporary folder's own removal fails
    delete m_dir;
    m_dir = nullptr;
}

void tst_DeepEnumerator::walksPreOrderWithoutHiddenEntries()
{
    const Seen seen = walk(m_root);
    // Ten entries are expected, because .hidden, its content and /a/.dotfile are left out.
    const QStringList expected = {"/top.txt",
                                  "/a",
                                  "/a/x.txt",
                                  "/a/b",
                                  "/a/b/y.txt",
                                  "/a/b/c",
                                  "/a/b/c/z.txt",
                                  "/Grüße mit Leerzeichen",
                                  "/Grüße mit Leerzeichen/ö ü.txt",
                                  "/empty"};
    // The entries are compared as sets because the order of siblings follows the listing and is
    // not fixed. The size check then rules out duplicates.
    QCOMPARE(QSet<QString>(seen.order.begin(), seen.order.end()), QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(seen.order.size(), expected.size());
    // Every folder comes before anything inside it.
    for (const QString &rel : seen.order) {
        // section('/', 0, -2) drops the last name: /a/b/y.txt gives /a/b, while /top.txt gives an
        // empty string and has no parent to check.
        const QString parent = rel.section('/', 0, -2);
        if (!parent.isEmpty())
            QVERIFY2(seen.order.indexOf(parent) < seen.order.indexOf(rel), qPrintable(rel));
    }
    QCOMPARE(seen.types.value("/a/b"), Platform::EntryType::folder);
    QCOMPARE(seen.types.value("/a/b/y.txt"), Platform::EntryType::file);
    // Depth counts from the root's children, so /top.txt is 1 and /a/b/c/z.txt is 4.
    QCOMPARE(seen.depths.value("/top.txt"), 1);
    QCOMPARE(seen.depths.value("/a/b/c/z.txt"), 4);
}

void tst_DeepEnumerator::skipDescendantsLeavesOnlyThatFolderOut()
{
    // Skipping at /a/b keeps /a/b itself and its siblings, but nothing below it.
    const Seen seen = walk(m_root, {"/a/b"});
    QVERIFY(seen.order.contains("/a/b"));
    QVERIFY(seen.order.contains("/a/x.txt"));
    QVERIFY(!seen.order.contains("/a/b/y.txt"));
    QVERIFY(!seen.order.contains("/a/b/c"));
    QVERIFY(seen.order.contains("/Grüße mit Leerzeichen/ö ü.txt"));
    // Asking on a file changes nothing.
    QCOMPARE(walk(m_root, {"/top.txt"}).order.size(), walk(m_root).order.size());
}

void tst_DeepEnumerator::linksAreReturnedButNeverEntered()
{
    QVERIFY(QFile::link(m_root + "/a", m_root + "/link-to-folder"));
    QVERIFY(QFile::link(m_root + "/top.txt", m_root + "/link-to-file"));
    QVERIFY(QFile::link(m_root + "/nowhere", m_root + "/broken-link"));
    // A link back up the tree would loop forever if it were followed.
    QVERIFY(QFile::link(m_root, m_root + "/a/loop"));

    const Seen seen = walk(m_root);
    QCOMPARE(seen.types.value("/link-to-folder"), Platform::EntryType::link);
    // isDirectoryFollowingLinks() looks at the target, so a link to a folder reports true while
    // type() still says link. A link to a file and a broken link both report false.
    QVERIFY(seen.followsToDir.value("/link-to-folder"));
    QVERIFY(!seen.order.contains("/link-to-folder/x.txt"));
    QCOMPARE(seen.types.value("/link-to-file"), Platform::EntryType::link);
    QVERIFY(!seen.followsToDir.value("/link-to-file"));
    QVERIFY(!seen.followsToDir.value("/broken-link"));
    QVERIFY(seen.order.contains("/a/loop"));
    // The loop link comes back as an entry, but no path through it does, so the walk ends.
    QVERIFY(!seen.order.contains("/a/loop/top.txt"));
}

void tst_DeepEnumerator::unreadableFolderIsReturnedButNotEntered()
{
    // When removing permissions does not actually block access here, the checks below cannot hold,
    // so the test is skipped.
    const PermissionsEnforced permissions;
    if (!permissions.isActive())
        QSKIP("permissions cannot be made to hold here");
    QVERIFY(TestFiles::write(m_root + "/locked/secret.txt", "s"));
    QVERIFY(TestFiles::write(m_root + "/a/listOnly/inside.txt", "i"));
    // With no permissions at all, the folder cannot be listed.
    QVERIFY(QFile::setPermissions(m_root + "/locked", QFileDevice::Permissions()));
    // Names can be listed but nothing inside can be reached.
    QVERIFY(QFile::setPermissions(m_root + "/a/listOnly", QFile::ReadOwner));
    // folderError() is 0 for a folder entered normally and holds an errno value, here EACCES, for
    // one that could not be listed.
    QHash<QString, int> folderErrors;
    QHash<QString, Platform::EntryType> types;
    {
        DeepEnumerator e(m_root);
        while (e.next()) {
            types.insert(e.relativePath(), e.type());
            if (e.type() == Platform::EntryType::folder)
                folderErrors.insert(e.relativePath(), e.folderError());
        }
    }
    // Restored at once so the tree can be removed; cleanup() restores /locked itself.
    QFile::setPermissions(m_root + "/a/listOnly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder that cannot be listed says so and is not entered; the walk goes on.
    QCOMPARE(folderErrors.value("/locked", -1), EACCES);
    QVERIFY(!types.contains("/locked/secret.txt"));
    QCOMPARE(folderErrors.value("/a", -1), 0);
    QCOMPARE(folderErrors.value("/empty", -1), 0);
    // An entry that can be listed but not examined still comes up, for its reader to fail on.
    QCOMPARE(folderErrors.value("/a/listOnly", -1), 0);
    // Read permission without execute still allows listing, so inside.txt is returned even though
    // it cannot be opened.
    QVERIFY(types.contains("/a/listOnly/inside.txt"));
}

void tst_DeepEnumerator::rootForms_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("count");
    // The ten entries are the same as in walksPreOrderWithoutHiddenEntries. A missing folder or a
    // file given as root makes the enumerator invalid and yields nothing.
    QTest::newRow("plain") << "" << true << 10;
    QTest::newRow("trailing slash") << "/" << true << 10;
    QTest::newRow("missing folder") << "/nope" << false << 0;
    QTest::newRow("a file") << "/top.txt" << false << 0;
    QTest::newRow("empty folder") << "/empty" << true << 0;
}

void tst_DeepEnumerator::rootForms()
{
    QFETCH(QString, suffix);
    QFETCH(bool, valid);
    QFETCH(int, count);
    DeepEnumerator e(m_root + suffix);
    QCOMPARE(e.isValid(), valid);
    int n = 0;
    while (e.next()) {
        QVERIFY(e.relativePath().startsWith('/'));
        QVERIFY(!e.relativePath().startsWith("//"));
        // path() is the cleaned root plus the relative path. With the trailing-slash root,
        // cleanPath drops the slash, so no doubled separator appears.
        QCOMPARE(e.path(), QDir::cleanPath(m_root + suffix) + e.relativePath());
        ++n;
    }
    QCOMPARE(n, count);
}

void tst_DeepEnumerator::fileSizeIsTheEntrysOwn()
{
    // A link to z.txt, whose size must be the link's own and not its target's.
    QVERIFY(QFile::link(m_root + "/a/b/c/z.txt", m_root + "/zlink"));
    DeepEnumerator e(m_root);
    QHash<QString, qint64> sizes;
    // Entries for which fileSize() has no value are stored as -1.
    while (e.next())
        sizes.insert(e.name(), e.fileSize().value_or(-1));
    QCOMPARE(sizes.value("z.txt"), 3);
    QCOMPARE(sizes.value("ö ü.txt"), 6);
    // A symbolic link's own size is the byte length of the target path it stores, so the expected
    // value is that encoded length and not z.txt's 3 bytes.
    QCOMPARE(sizes.value("zlink"), qint64(QFile::encodeName(m_root + "/a/b/c/z.txt").size()));
}

static int openDescriptors()
{
    // Descriptors for sockets and pipes point to no real file, so QDir::System is needed for them
    // to be counted.
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

void tst_DeepEnumerator::deepTreeKeepsDescriptorsBounded()
{
    QString rel;
    // Seventy nested levels, so bottom.txt sits at depth 71.
    for (int i = 0; i < 70; ++i)
        rel += QString("/level%1").arg(i);
    QVERIFY(TestFiles::write(m_root + rel + "/bottom.txt", "deep down"));
    // A link at the bottom of the tree to a file, which must be reported as a link that does not
    // resolve to a folder.
    QVERIFY(QFile::link(m_root + "/top.txt", m_root + rel + "/link"));
    const int before = openDescriptors();
    int most = 0;
    bool sawBottom = false;
    bool linkSeenAsFile = false;
    {
        DeepEnumerator e(m_root);
        while (e.next()) {
            // Sampled after every step, to catch the peak while the walk is at its deepest.
            most = qMax(most, openDescriptors());
            if (e.name() == "bottom.txt") {
                sawBottom = true;
                QCOMPARE(e.relativePath(), rel + "/bottom.txt");
                QCOMPARE(e.fileSize(), std::optional<qint64>(9));
                // The 70 levels plus the file itself.
                QCOMPARE(e.depth(), 71);
            }
            if (e.name() == "link")
                linkSeenAsFile = e.type() == Platform::EntryType::link && !e.isDirectoryFollowingLinks();
        }
    }
    QVERIFY(sawBottom);
    QVERIFY(linkSeenAsFile);
    // At most 50 descriptors more than before the walk, with 70 levels to go through, so the walk
    // cannot keep one open for every level.
    QVERIFY2(most - before <= 50, qPrintable(QString::number(most - before)));
    // Once the enumerator is destroyed, every descriptor it opened is closed again.
    QCOMPARE(openDescriptors(), before);
}

void tst_DeepEnumerator::walksBeyondThePathLimit()
{
    // 600 folders of ten letters: some 6,600 bytes of path, far beyond what a path can name.
    const QByteArray chain = DeepTree::makeChain(m_root + "/deep", 600, "abcdefghij");
    QVERIFY(!chain.isEmpty());
    // 300 names of ten letters with the 299 slashes between them come to 300 * 11 - 1 = 3,299
    // bytes, which is the path of the 300th folder, half way down the chain.
    const QByteArray middle = chain.left(300 * 11 - 1);
    // Several, so that some are listed after the folder beside them and are reached only when the
    // walk comes back up to a level whose folder it had to let go of.
    for (int i = 0; i < 8; ++i)
        QVERIFY(DeepTree::write(m_root + "/deep", middle + "/middle" + QByteArray::number(i) + ".txt", "half way"));
    // bottom.txt sits at the end of the 600-level chain. zz-after.txt lies outside the walked root
    // /deep and must not be counted.
    QVERIFY(DeepTree::write(m_root + "/deep", chain + "/bottom.txt", "deep down"));
    QVERIFY(TestFiles::write(m_root + "/zz-after.txt", "after"));
    const int before = openDescriptors();
    int most = 0;
    QHash<QString, QByteArray> contents;
    int folders = 0;
    {
        DeepEnumerator e(m_root + "/deep");
        while (e.next()) {
            most = qMax(most, openDescriptors());
            if (e.type() == Platform::EntryType::folder) {
                QCOMPARE(e.folderError(), 0);
                ++folders;
                continue;
            }
            // Every entry is reached relative to its folder, however long its path.
            const int fd = ::openat(e.entryDirFd(), e.entryNameForFd(), O_RDONLY | O_CLOEXEC);
            QVERIFY2(fd >= 0, qPrintable(e.name()));
            char buffer[64] = {};
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            // A failed read returns -1, which is clamped to an empty byte array.
            contents.insert(e.relativePath(), QByteArray(buffer, int(qMax<ssize_t>(n, 0))));
            // The reported size must equal the bytes read: 8 for "half way" and 9 for "deep down".
            QCOMPARE(e.fileSize(), std::optional<qint64>(n));
        }
    }
    // Exactly the 600 chain folders are counted, each one entered without a folderError().
    QCOMPARE(folders, 600);
    // The eight middle files plus bottom.txt.
    QCOMPARE(contents.size(), 9);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(contents.value("/" + QString::fromLatin1(middle) + QString("/middle%1.txt").arg(i)),
                 QByteArray("half way"));
    QCOMPARE(contents.value("/" + QString::fromLatin1(chain) + "/bottom.txt"), QByteArray("deep down"));
    QVERIFY2(most - before <= 50, qPrintable(QString::number(most - before)));
    QCOMPARE(openDescriptors(), before);
}

void tst_DeepEnumerator::excludedFolderIsReturnedButNotEntered()
{
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(m_root + "/a/b").constData(), &st) == 0);
    DeepEnumerator e(m_root);
    // The identity comes from a stat of /a/b, so the walk returns /a/b but does not descend into
    // it.
    e.exclude(Platform::FileIdentity::of(st));
    QStringList order;
    while (e.next())
        order << e.relativePath();
    QVERIFY(order.contains("/a/b"));
    QVERIFY(order.contains("/a/x.txt"));
    QVERIFY(!order.contains("/a/b/y.txt"));
    QVERIFY(!order.contains("/a/b/c"));
}

void tst_DeepEnumerator::kernelFileSystemsAreNotEntered()
{
#if !SORVANE_LINUX_CALLS
    QSKIP("this build cannot tell a kernel file system from any other");
#endif
    // Their files are no one's data, and some never end (/proc/kcore claims 128 TiB).
    QVERIFY(!DeepEnumerator("/proc").isValid());
    const QString mountPoint = m_root + "/chroot/proc";
    QVERIFY(QDir().mkpath(mountPoint));
    // Mounting needs privilege; without it, the test is skipped.
    if (::mount("proc", QFile::encodeName(mountPoint).constData(), "proc", 0, nullptr) != 0)
        QSKIP("a kernel file system cannot be mounted here");
    QHash<QString, int> folderErrors;
    QStringList order;
    {
        DeepEnumerator e(m_root);
        while (e.next()) {
            order << e.relativePath();
            if (e.type() == Platform::EntryType::folder)
                folderErrors.insert(e.relativePath(), e.folderError());
        }
    }
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    QCOMPARE(folderErrors.value("/chroot/proc", -1), 0); // kept out of on purpose: no failure
    // Nothing inside the mount is returned, yet the walk carries on through the rest of the tree.
    QVERIFY(!order.contains("/chroot/proc/self"));
    QVERIFY(order.contains("/a/b/c/z.txt"));
}

void tst_DeepEnumerator::diskSpace_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("known");
    QTest::newRow("folder") << "" << true;
    QTest::newRow("file") << "/top.txt" << true;
    QTest::newRow("missing") << "/does/not/exist" << false;
}

void tst_DeepEnumerator::diskSpace()
{
    QFETCH(QString, suffix);
    QFETCH(bool, known);
    // Queried for a folder, for a file in it and for a missing path: only the missing path gives
    // no value.
    const auto free = Platform::freeBytes(m_root + suffix);
    const auto total = Platform::totalBytes(m_root + suffix);
    QCOMPARE(free.has_value(), known);
    QCOMPARE(total.has_value(), known);
    if (known) {
        QVERIFY(*total > 0);
        // Free space lies between zero and the total.
        QVERIFY(*free >= 0 && *free <= *total);
    }
    // An empty path gives no value either.
    QVERIFY(!Platform::freeBytes(QString()).has_value());
}

QTEST_GUILESS_MAIN(tst_DeepEnumerator)
#include "tst_DeepEnumerator.moc"
