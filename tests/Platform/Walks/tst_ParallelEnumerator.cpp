/*
 * Checks that ParallelEnumerator::walk meets the same entries as the in-order DeepEnumerator, line
 * for line after sorting, on a fixture tree rebuilt before each row. Rows add links, unreadable
 * folders, a chain beyond the path limit, an excluded folder identity and a mounted kernel file
 * system, and each row names entries that must and must not come up. Both walks call skipHere, so
 * neither goes below skipme. The parallel callbacks write into per-worker shares, merged once walk
 * returns, and sample the process's open descriptors to bound them and to show none stay open.
 * rootForms checks which root paths both walks accept.
 */
#include "DeepTree.h"
#include "FixtureTree.h"
#include "PermissionsEnforced.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "Platform/Walks/ParallelEnumerator.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using Platform::DeepEnumerator;
using Platform::ParallelEnumerator;
using Platform::WalkEntry;

namespace {

// Everything a walk's user can learn of one entry, as one line.
QString describe(WalkEntry &entry)
{
    // The type is printed as its integer value and a missing size as -1, so two walks agree only
    // when every field of every entry matches.
    return QStringLiteral("%1 type %2 folder %3 size %4 error %5")
        .arg(entry.name())
        .arg(int(entry.type()))
        .arg(entry.isDirectoryFollowingLinks())
        .arg(entry.fileSize().value_or(-1))
        .arg(entry.folderError());
}

// Called after describe, so skipme itself is recorded but its inner.txt never is; the result says
// whether it skipped.
bool skipHere(WalkEntry &entry)
{
    if (entry.name() != QLatin1String("skipme"))
        return false;
    entry.skipDescendants();
    return true;
}

// Counts this process's open descriptors by listing /proc/self/fd; only differences from a count
// taken before the walks are checked.
int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

// valid is whether the walk accepted its root; mostDescriptors is the highest count sampled and
// stays 0 for the in-order walk.
struct Met
{
    QStringList lines; // sorted
    int mostDescriptors = 0;
    bool valid = false;
};

// The exclusion is set before the first next(), so it holds for the whole walk.
Met sequential(const QString &root, const std::optional<Platform::FileIdentity> &excluded)
{
    Met met;
    DeepEnumerator e(root);
    if (excluded)
        e.exclude(*excluded);
    met.valid = e.isValid();
    while (e.next()) {
        met.lines << describe(e);
        skipHere(e);
    }
    met.lines.sort();
    return met;
}

// heldFolders is passed through to walk; one data row passes 0 in place of the default.
Met parallel(const QString &root, const std::optional<Platform::FileIdentity> &excluded,
             int heldFolders = ParallelEnumerator::kHeldFolders)
{
    // Aligned to 64 bytes so that each worker's share starts on its own cache line and workers
    // appending to neighbouring shares do not contend for one.
    struct alignas(64) Share
    {
        QStringList lines;
        int mostDescriptors = 0;
    };
    // One share per possible worker, indexed by the number the callback gets; at() throws for a
    // number outside that range instead of writing past the vector.
    std::vector<Share> shares(size_t(ParallelEnumerator::maxWorkers()));
    Met met;
    met.valid = ParallelEnumerator::walk(
        root, excluded,
        [&shares](WalkEntry &entry, int worker) {
            Share &share = shares.at(size_t(worker));
            share.lines << describe(entry);
            skipHere(entry);
            // Descriptors are sampled only when a folder is met, not at every file.
            if (entry.type() == Platform::EntryType::folder)
                share.mostDescriptors = std::max(share.mostDescriptors, openDescriptors());
        },
        heldFolders);
    // Read only after walk has returned; the sort that follows removes any trace of which worker
    // met what.
    for (const Share &share : shares) {
        met.lines << share.lines;
        met.mostDescriptors = std::max(met.mostDescriptors, share.mostDescriptors);
    }
    met.lines.sort();
    return met;
}

// stat follows links, so the identity is that of the folder reached; nullopt when the path cannot
// be examined.
std::optional<Platform::FileIdentity> identityOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Platform::FileIdentity::of(st);
}

}

class tst_ParallelEnumerator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void meetsWhatTheWalkInOrderReturns_data();
    void meetsWhatTheWalkInOrderReturns();
    void rootForms_data();
    void rootForms();

private:
    QTemporaryDir *m_dir = nullptr;
    QString m_root;
    QString m_mounted;
};

void tst_ParallelEnumerator::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The walked root is a src folder inside the temporary one, which leaves room beside it for
    // link targets and root-link.
    m_root = m_dir->path() + "/src";
    // Wide enough near the top that helpers join in.
    QStringList entries{"top.txt:3",
                        "a/x.txt:1",
                        "a/b/y.txt:2",
                        "a/b/c/z.txt:3",
                        "Grüße mit Leerzeichen/ö ü.txt:6",
                        ".hidden/inside.txt:1",
                        "a/.dotfile:1",
                        "empty/",
                        "skipme/inner.txt:5"};
    // Sixty folders, w0 to w59, each with f.txt sized by its index and sub/g.txt of 7 bytes: 120
    // files in all.
    for (int i = 0; i < 60; ++i)
        entries << QString("wide/w%1/f.txt:%2").arg(i).arg(i) << QString("wide/w%1/sub/g.txt:7").arg(i);
    QVERIFY(FixtureTree::build(m_root, entries));
}

void tst_ParallelEnumerator::cleanup()
{
    // MNT_DETACH unmounts lazily, so a busy proc mount does not block removing the tree; m_mounted
    // is set only while a mount is in place.
    if (!m_mounted.isEmpty())
        ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    m_mounted.clear();
    // Gives owner rights back to the folders the unreadable row locked, or the removal below could
    // not list or enter them.
    const QStringList locked{"/locked", "/a/listOnly", "/a/noListing"};
    for (const QString &folder : locked)
        QFile::setPermissions(m_root + folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DeepTree::remove(m_root); // beyond the path limit, the temporary folder's own removal fails
    delete m_dir;
    m_dir = nullptr;
}

void tst_ParallelEnumerator::meetsWhatTheWalkInOrderReturns_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("met");    // names that must come up
    QTest::addColumn<QStringList>("notMet"); // names that must not
    QTest::addColumn<int>("heldFolders");
    const int held = ParallelEnumerator::kHeldFolders;
    // Hidden names and what skipme holds must not come up: .hidden's contents, a/.dotfile and
    // inner.txt.
    QTest::newRow("plain tree") << "" << QStringList{"z.txt", "ö ü.txt", "empty", "skipme", "g.txt"}
                                << QStringList{"inside.txt", ".dotfile", "inner.txt"} << held;
    QTest::newRow("links") << "links" << QStringList{"link-to-folder", "link-to-file", "broken-link", "loop"}
                           << QStringList{"inside-target.txt"} << held;
    QTest::newRow("unreadable folders") << "unreadable" << QStringList{"locked", "listOnly", "inside.bin", "noListing"}
                                        << QStringList{"secret.txt", "unlisted.txt"} << held;
    QTest::newRow("beyond the path limit, a side folder on every level")
        << "deep" << QStringList{"bottom.txt", "side.txt"} << QStringList() << held;
    // No folder keeps its descriptor for the ones waiting: each is reached again from the root.
    QTest::newRow("beyond the path limit, every folder reached again")
        << "deep" << QStringList{"bottom.txt", "side.txt"} << QStringList() << 0;
    // The excluded folder a/b is itself met, but nothing below it: y.txt and c stay unmet.
    QTest::newRow("excluded folder") << "excluded" << QStringList{"b", "x.txt"} << QStringList{"y.txt", "c"} << held;
    // The mount point proc is met, but nothing inside the kernel file system, such as cmdline.
    QTest::newRow("kernel file system mounted inside")
        << "kernel" << QStringList{"proc"} << QStringList{"cmdline"} << held;
}

void tst_ParallelEnumerator::meetsWhatTheWalkInOrderReturns()
{
    QFETCH(QString, part);
    QFETCH(QStringList, met);
    QFETCH(QStringList, notMet);
    QFETCH(int, heldFolders);

    std::optional<Platform::FileIdentity> excluded;
    // Engaged only for the unreadable row; where permission bits do not stop access, the row is
    // skipped.
    std::optional<PermissionsEnforced> permissions;
    if (part == "links") {
        QVERIFY(TestFiles::write(m_dir->path() + "/target/inside-target.txt", "t"));
        QVERIFY(QFile::link(m_dir->path() + "/target", m_root + "/link-to-folder"));
        QVERIFY(QFile::link(m_root + "/top.txt", m_root + "/a/link-to-file"));
        QVERIFY(QFile::link(m_root + "/nowhere", m_root + "/broken-link"));
        QVERIFY(QFile::link(m_root, m_root + "/a/b/loop")); // would never end if it were followed
    } else if (part == "unreadable") {
        permissions.emplace();
        if (!permissions->isActive())
            QSKIP("permissions cannot be made to hold here");
        QVERIFY(TestFiles::write(m_root + "/locked/secret.txt", "s"));
        QVERIFY(TestFiles::write(m_root + "/a/listOnly/inside.bin", "i")); // listed, never examined
        QVERIFY(TestFiles::write(m_root + "/a/noListing/unlisted.txt", "u"));
        // locked has no rights at all. listOnly may be read but not entered, so its names appear
        // without being examined. noListing may be entered but not read, so nothing in it is
        // listed.
        QVERIFY(QFile::setPermissions(m_root + "/locked", QFileDevice::Permissions()));
        QVERIFY(QFile::setPermissions(m_root + "/a/listOnly", QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(m_root + "/a/noListing", QFile::ExeOwner));
    } else if (part == "deep") {
        // 450 folders of ten letters, some 5,000 bytes of path; on every level a side folder that
        // waits while the walk goes deeper, so that far more folders wait than keep their
        // descriptor, and most are reached again from a folder far above them.
        const QByteArray chain = DeepTree::makeChain(m_root + "/deep", 450, "abcdefghij");
        QVERIFY(!chain.isEmpty());
        // end steps by 11, a ten-letter name plus its slash, so chain.left(end) always ends at a
        // folder: 10 is the first level, 21 the first two, and so on down the chain.
        for (qsizetype end = 10; end <= chain.size(); end += 11) {
            QVERIFY(DeepTree::makeFolder(m_root + "/deep", chain.left(end) + "/side"));
            QVERIFY(DeepTree::write(m_root + "/deep", chain.left(end) + "/side/side.txt", "s"));
        }
        QVERIFY(DeepTree::write(m_root + "/deep", chain + "/bottom.txt", "deep down"));
    } else if (part == "excluded") {
        excluded = identityOf(m_root + "/a/b");
        QVERIFY(excluded);
    } else if (part == "kernel") {
#if !SORVANE_LINUX_CALLS
        QSKIP("this build cannot tell a kernel file system from any other");
#endif
        m_mounted = m_root + "/mnt/proc";
        QVERIFY(QDir().mkpath(m_mounted));
        // Mounting needs privileges the test may lack; clearing m_mounted keeps cleanup from
        // unmounting what was never mounted.
        if (::mount("proc", QFile::encodeName(m_mounted).constData(), "proc", 0, nullptr) != 0) {
            m_mounted.clear();
            QSKIP("a kernel file system cannot be mounted here");
        }
    }

    // Taken before either walk, so a descriptor left open by either one shows in the final
    // comparison.
    const int before = openDescriptors();
    const Met inOrder = sequential(m_root, excluded);
    const Met spread = parallel(m_root, excluded, heldFolders);
    QVERIFY(inOrder.valid);
    QVERIFY(spread.valid);
    QCOMPARE(spread.lines, inOrder.lines);
    for (const QString &name : met) {
        // A name counts as met only as a whole name, because each line begins with the name
        // followed by " type".
        const bool found = std::any_of(inOrder.lines.begin(), inOrder.lines.end(),
                                       [&](const QString &line) { return line.startsWith(name + " type"); });
        QVERIFY2(found, qPrintable(name));
    }
    for (const QString &name : notMet) {
        const bool found = std::any_of(inOrder.lines.begin(), inOrder.lines.end(),
                                       [&](const QString &line) { return line.startsWith(name + " type"); });
        QVERIFY2(!found, qPrintable(name));
    }
    // A handful per thread, whatever the depth; and none left open.
    QVERIFY2(spread.mostDescriptors - before <= 64, qPrintable(QString::number(spread.mostDescriptors - before)));
    QCOMPARE(openDescriptors(), before);
}

void tst_ParallelEnumerator::rootForms_data()
{
    QTest::addColumn<QString>("root"); // "%1" stands for the fixture's root
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "%1" << true;
    QTest::newRow("trailing slash") << "%1/" << true;
    QTest::newRow("a link to a folder") << "%1/../root-link" << true;
    QTest::newRow("missing folder") << "%1/nope" << false;
    QTest::newRow("a file") << "%1/top.txt" << false;
    QTest::newRow("empty folder") << "%1/empty" << true;
    QTest::newRow("a kernel file system") << "/proc" << false;
}

void tst_ParallelEnumerator::rootForms()
{
    QFETCH(QString, root);
    QFETCH(bool, valid);
    QVERIFY(QFile::link(m_root, m_dir->path() + "/root-link"));
    // A plain text replace, so /proc, which holds no %1, is used as it stands.
    root.replace("%1", m_root);
#if !SORVANE_LINUX_CALLS
    if (root == "/proc")
        QSKIP("this build cannot tell a kernel file system from any other");
#endif
    // Both walks run on every form and must agree on validity and on every entry met.
    const Met inOrder = sequential(root, std::nullopt);
    const Met spread = parallel(root, std::nullopt);
    QCOMPARE(inOrder.valid, valid);
    QCOMPARE(spread.valid, valid);
    QCOMPARE(spread.lines, inOrder.lines);
    if (!valid)
        QVERIFY(spread.lines.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ParallelEnumerator)
#include "tst_ParallelEnumerator.moc"
