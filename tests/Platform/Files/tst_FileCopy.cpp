/*
 * Tests copying and writing files: whole copies that replace a name, writes into an open folder,
 * new-only writes, folder creation and link removal. Each test works in a fresh temporary folder
 * that init makes and p() names paths under. Failures come from hooks installed for a scope
 * through ScopedFileSystemCalls, built by failingAt, FailingDrive or a test's own lambda, so the
 * code under test meets the error midway. After each call the tests check the content, mode, time
 * and link shape, and that no hidden ".*.tmp" name is left. On failure they check that the older
 * file is intact and that the error number and its side reach the caller.
 */
#include "FailingDrive.h"
#include "PermissionsEnforced.h"
#include "Platform/Files/FileCopy.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/MakePath.h"
#include "Platform/Files/SymbolicLinks.h"
#include "Platform/Files/WholeFileWrite.h"
#include "Platform/Text/SystemError.h"
#include "ScopedFileSystemCalls.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList temporaryLeftovers(const QString &folder)
{
    // Hidden is needed because the names start with a dot; System also lists entries that are not
    // regular files, so a leftover of any kind shows.
    return QDir(folder).entryList({".*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Uses lstat, so a link reports its own time and not its target's; -1 if the path cannot be read.
// For 1234567890 s and 123456789 ns this gives 1234567890123456789, which fits in a qint64.
qint64 mtimeNs(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Sets access and modification time alike; AT_SYMLINK_NOFOLLOW makes a link get the time itself
// rather than its target.
void setMtime(const QString &path, qint64 seconds, long nanos)
{
    const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

}

// Every slot starts from a new temporary folder, so rows never see files left by an earlier row.
class tst_FileCopy : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each test function and each data row; reset deletes the previous
    // folder with everything in it.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }
    void copiesContentModeAndTime_data();
    void copiesContentModeAndTime();
    void replacesAnExistingFileWhole();
    void copiesALinkAsALink();
    void failuresLeaveNoTemporaryAndKeepTheOldFile_data();
    void failuresLeaveNoTemporaryAndKeepTheOldFile();
    void refusesAPipeWithoutHanging();
    void makePathCreatesParentsOnce();
    void keepsTheHolesOfASparseFile_data();
    void keepsTheHolesOfASparseFile();
    void writesIntoAFolderWhole();
    void aFailingWriteLeavesTheOldFile_data();
    void aFailingWriteLeavesTheOldFile();
    void aLinkAtTheTargetIsReplacedNotFollowed_data();
    void aLinkAtTheTargetIsReplacedNotFollowed();
    void aNewFileNeverTakesATakenName_data();
    void aNewFileNeverTakesATakenName();
    void removesALinkButNothingElse();

private:
    QString p(const QString &rel) const { return m_dir->filePath(rel); }
    // A read-only folder descriptor for the *at calls; O_DIRECTORY makes the open fail on anything
    // but a folder, and the FileDescriptor owns and closes it.
    Platform::FileDescriptor openFolder(const QString &rel) const
    {
        return Platform::FileDescriptor(
            ::open(QFile::encodeName(p(rel)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FileCopy::copiesContentModeAndTime_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("mode");
    // The copy is made with the source's mode at once: a umask that takes bits away, and the
    // special bits that making a file leaves out, must not show in the copy.
    QTest::addColumn<int>("umask");
    QTest::newRow("empty, read-only") << qint64(0) << 0444 << 022;
    QTest::newRow("small, private") << qint64(17) << 0600 << 022;
    // 5 MiB plus 3 bytes, so the size ends off any power-of-two boundary and a last short piece
    // must be copied too.
    QTest::newRow("several MB, executable") << qint64(5 * 1024 * 1024 + 3) << 0755 << 022;
    QTest::newRow("open to all, under a strict umask") << qint64(5) << 0666 << 077;
    // Keeps the set-group-id bit, which must reach the copy even though a plain create would drop
    // it.
    QTest::newRow("set-group-id") << qint64(5) << 02755 << 022;
    QTest::newRow("under no umask") << qint64(5) << 0640 << 0;
}

void tst_FileCopy::copiesContentModeAndTime()
{
    QFETCH(qint64, size);
    QFETCH(int, mode);
    QFETCH(int, umask);
    // umask returns the previous mask, which the guard puts back even when a QVERIFY returns
    // early.
    const mode_t umaskBefore = ::umask(mode_t(umask));
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    QByteArray data(size, Qt::Uninitialized);
    // Random bytes, so content copied from a wrong offset cannot match by chance.
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    QVERIFY(TestFiles::write(p("src/file.bin"), data));
    // The mode is set after writing, so whatever mode the helper's write gave does not matter.
    QVERIFY(::chmod(QFile::encodeName(p("src/file.bin")).constData(), mode_t(mode)) == 0);
    // A nonzero nanosecond part checks that the copy keeps time at full precision, not only whole
    // seconds.
    setMtime(p("src/file.bin"), 1234567890, 123456789);
    QVERIFY(TestFiles::makeDir(p("dst")));

    const auto copied = Platform::copyFileReplacing(p("src/file.bin"), p("dst/file.bin"));
    QVERIFY2(copied, qPrintable(copied.text()));
    QCOMPARE(copied->size, size);
    QCOMPARE(TestFiles::read(p("dst/file.bin")), data);
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(p("dst/file.bin")).constData(), &st) == 0);
    // Masking with 07777 keeps permission and special bits and drops the file-type bits of
    // st_mode.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(mtimeNs(p("dst/file.bin")), mtimeNs(p("src/file.bin")));
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
}

void tst_FileCopy::replacesAnExistingFileWhole()
{
    QVERIFY(TestFiles::write(p("src/a.txt"), "new content"));
    // The old content (27 bytes) is longer than the new (11), so any tail left from it would show
    // in the comparison.
    QVERIFY(TestFiles::write(p("dst/a.txt"), "an older and longer content"));
    QVERIFY(Platform::copyFileReplacing(p("src/a.txt"), p("dst/a.txt")).ok());
    QCOMPARE(TestFiles::read(p("dst/a.txt")), QByteArray("new content"));
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
}

void tst_FileCopy::copiesALinkAsALink()
{
    QVERIFY(TestFiles::write(p("src/real.txt"), "real"));
    QVERIFY(QFile::link("real.txt", p("src/rel-link")));
    QVERIFY(QFile::link("missing.txt", p("src/broken-link")));
    // A regular file already holds this name; the copied link must take its place.
    QVERIFY(TestFiles::write(p("dst/rel-link"), "a file that the link replaces"));
    for (const char *name : {"rel-link", "broken-link"}) {
        const auto copied = Platform::copyFileReplacing(p("src/") + name, p("dst/") + name);
        QVERIFY2(copied, qPrintable(copied.text()));
        QVERIFY(QFileInfo(p("dst/") + name).isSymLink());
        // symLinkTarget gives an absolute path, which differs between src and dst, so only the
        // last section is compared.
        QCOMPARE(QFile::symLinkTarget(p("dst/") + name).section('/', -1),
                 QFile::symLinkTarget(p("src/") + name).section('/', -1));
    }
    // Placing a link over a folder fails for the folder's reason and leaves nothing behind.
    QVERIFY(TestFiles::write(p("dst/taken/inside"), "x"));
    const auto overFolder = Platform::copyFileReplacing(p("src/rel-link"), p("dst/taken"));
    QVERIFY(!overFolder);
    // The error must be the folder's EISDIR, not one from making the link under a temporary name.
    QCOMPARE(overFolder.text(), Platform::errorText(EISDIR));
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
    char buf[64] = {};
    // readlink returns the 8 bytes of "real.txt" without a terminator; the zeroed buffer, read to
    // one byte short, ends the string.
    QCOMPARE(::readlink(QFile::encodeName(p("dst/rel-link")).constData(), buf, sizeof buf - 1), ssize_t(8));
    QCOMPARE(QByteArray(buf), QByteArray("real.txt")); // the link text itself, not resolved
}

void tst_FileCopy::failuresLeaveNoTemporaryAndKeepTheOldFile_data()
{
    // Which side failed is told with the system's error, so that a caller can tell a source it
    // could not read from a destination that did not take the copy.
    using Side = Platform::CopyFailure::Side;
    // The setup key picks how the source or target is spoiled in the test below.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<Side>("side");
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("source missing") << "missing" << Side::source << ENOENT;
    QTest::newRow("source unreadable") << "unreadable" << Side::source << EACCES;
    QTest::newRow("target is a folder") << "folder" << Side::target << EISDIR;
    QTest::newRow("target folder missing") << "nofolder" << Side::target << ENOENT;
    QTest::newRow("target folder read-only") << "readonly" << Side::target << EACCES;
    QTest::newRow("the drive turned read-only") << "drive read-only" << Side::target << EROFS;
    QTest::newRow("the drive filled up") << "drive full" << Side::target << ENOSPC;
}

void tst_FileCopy::failuresLeaveNoTemporaryAndKeepTheOldFile()
{
    QFETCH(QString, setup);
    QFETCH(Platform::CopyFailure::Side, side);
    QFETCH(int, errorNumber);
    QVERIFY(TestFiles::write(p("src/a.txt"), "content"));
    QVERIFY(TestFiles::write(p("dst/keep.txt"), "old"));
    QString source = p("src/a.txt");
    QString target = p("dst/a.txt");
    // Optional, so only rows that need them set permissions up or fake a failing drive.
    std::optional<PermissionsEnforced> permissions;
    std::optional<FailingDrive> drive;
    if (setup == "missing") {
        source = p("src/gone.txt");
        // The target holds old content, so the check at the end can show it survived.
        QVERIFY(TestFiles::write(target, "old"));
    } else if (setup == "folder") {
        // The data is written in full first; the rename over a folder is what fails.
        QVERIFY(TestFiles::write(p("dst/a.txt/inside"), "x"));
    } else if (setup == "nofolder") {
        target = p("dst/none/a.txt");
    } else if (setup == "readonly") {
        permissions.emplace();
        // When isActive is false the row is skipped rather than run with permissions that do not
        // hold.
        if (!permissions->isActive())
            QSKIP("permissions cannot be made to hold here");
        QVERIFY(TestFiles::write(target, "old"));
        // Owner read and search only: entries in dst can be read, but none can be created or
        // renamed there.
        QVERIFY(QFile::setPermissions(p("dst"), QFile::ReadOwner | QFile::ExeOwner));
    } else if (setup == "unreadable") {
        permissions.emplace();
        if (!permissions->isActive())
            QSKIP("permissions cannot be made to hold here");
        // Write-only, so opening the source for reading fails with EACCES.
        QVERIFY(QFile::setPermissions(source, QFile::WriteOwner));
    } else if (setup.startsWith("drive")) {
        QVERIFY(TestFiles::write(target, "old"));
        // The drive's hooks report the row's error, ENOSPC or EROFS, for dst.
        drive.emplace(p("dst"), 0, setup == "drive full" ? ENOSPC : EROFS);
    }
    Platform::CopyFailure failure;
    std::optional<Platform::Result<Platform::CopiedFile>> copied;
    {
        // Scoped in the block, so the failing hooks are gone before the checks and cleanup below
        // touch the disk.
        std::optional<ScopedFileSystemCalls> calls;
        if (drive)
            calls.emplace(drive->calls());
        // The byte-path overload with an out-parameter; failure tells which side failed and
        // whether the source was not a file.
        copied = Platform::copyFileReplacing(QFile::encodeName(source), QFile::encodeName(target), &failure);
    }
    QVERIFY(!*copied);
    QVERIFY(!copied->text().isEmpty());
    QCOMPARE(failure.side, side);
    // None of these sources is a pipe or other non-file, so notAFile must stay false.
    QVERIFY(!failure.notAFile);
    QCOMPARE(copied->error(), errorNumber);
    QCOMPARE(copied->text(), Platform::errorText(errorNumber));
    permissions.reset();
    // dst is made writable again so the temporary folder can be removed after the test.
    QFile::setPermissions(p("dst"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(temporaryLeftovers(p("dst")).isEmpty());
    QCOMPARE(TestFiles::read(p("dst/keep.txt")), QByteArray("old"));
    // Only these rows put an old target in place; for them it must still read "old".
    if (setup == "missing" || setup == "readonly" || setup.startsWith("drive"))
        QCOMPARE(TestFiles::read(target), QByteArray("old"));
    if (setup == "folder")
        QVERIFY(QFileInfo(target).isDir());
}

void tst_FileCopy::refusesAPipeWithoutHanging()
{
    QVERIFY(TestFiles::makeDir(p("src")));
    // Opening a FIFO for reading blocks until a writer appears, so a copy that opened it plainly
    // would hang the test.
    QVERIFY(::mkfifo(QFile::encodeName(p("src/pipe")).constData(), 0600) == 0);
    // Told apart from a source that could not be read: a pipe is left out, not lost.
    Platform::CopyFailure failure;
    const auto copied =
        Platform::copyFileReplacing(QFile::encodeName(p("src/pipe")), QFile::encodeName(p("src/pipe-copy")), &failure);
    QVERIFY(!copied);
    QVERIFY(!copied.text().isEmpty());
    // Some nonzero error is required, but which one is not fixed.
    QVERIFY(copied.error() != 0);
    QCOMPARE(failure.side, Platform::CopyFailure::Side::source);
    // notAFile lets a caller skip a pipe instead of reporting it as an unreadable source.
    QVERIFY(failure.notAFile);
    QVERIFY(!QFileInfo::exists(p("src/pipe-copy")));
    QVERIFY(temporaryLeftovers(p("src")).isEmpty());
}

void tst_FileCopy::makePathCreatesParentsOnce()
{
    QVERIFY(Platform::makePath(p("a/b/c/d")));
    QVERIFY(QFileInfo(p("a/b/c/d")).isDir());
    // The trailing slash and an existing path are both accepted.
    QVERIFY(Platform::makePath(p("a/b/c/d/"))); // existing: fine
    QVERIFY(TestFiles::write(p("file"), "x"));
    // A file in the way is told by its kind, so that a caller can tell it from a full disk.
    const Platform::Result<> underFile = Platform::makePath(p("file/sub"));
    QVERIFY(!underFile);
    QCOMPARE(underFile.error(), ENOTDIR);
    QCOMPARE(underFile.text(), Platform::errorText(ENOTDIR));
    // The last component itself being a file also fails with ENOTDIR.
    QCOMPARE(Platform::makePath(p("file")).error(), ENOTDIR);
}

namespace {

// A run of data at byte `at`; a zero length only grows the file to `at`, leaving a hole up to
// there.
struct Extent
{
    qint64 at;
    qint64 length;
};

// st_blocks counts allocated 512-byte units, so holes add nothing to it; -1 if stat fails.
qint64 blocksOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) : -1;
}

// Whether two files hold the same bytes, compared a piece at a time: a sparse file of tens of
// megabytes read whole costs seconds on a busy machine, for memory that holds only its holes.
bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Sizes must match first; the loop then only needs to compare equal-length reads.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 kPiece = 1 << 20;
    QByteArray one(kPiece, Qt::Uninitialized);
    QByteArray other(kPiece, Qt::Uninitialized);
    while (true) {
        const qint64 read = first.read(one.data(), kPiece);
        // A read error, or the second file yielding a different count, means the files differ.
        if (read < 0 || second.read(other.data(), kPiece) != read)
            return false;
        // Both reads returned 0 at once, and the sizes match, so both files ended together.
        if (read == 0)
            return true;
        if (std::memcmp(one.constData(), other.constData(), size_t(read)) != 0)
            return false;
    }
}

}

void tst_FileCopy::keepsTheHolesOfASparseFile_data()
{
    QTest::addColumn<QString>("where"); // the test's folder, or a small tmpfs
    QTest::addColumn<QList<Extent>>("data");
    const qint64 MiB = 1024 * 1024;
    // Each pattern runs on the test's own folder and on a small tmpfs, whose handling of holes can
    // differ.
    for (const QString where : {"folder", "tmpfs"}) {
        QTest::addRow("%s: 8 KiB in 64 MiB", qPrintable(where))
            << where << QList<Extent>{{20 * MiB, 8192}, {64 * MiB, 0}};
        QTest::addRow("%s: data at both ends", qPrintable(where))
            << where << QList<Extent>{{0, 4096}, {40 * MiB, 12288}, {64 * MiB - 4096, 4096}};
        QTest::addRow("%s: nothing but a hole", qPrintable(where)) << where << QList<Extent>{{64 * MiB, 0}};
    }
}

void tst_FileCopy::keepsTheHolesOfASparseFile()
{
    QFETCH(QString, where);
    QFETCH(QList<Extent>, data);
    std::unique_ptr<SmallDisk> disk;
    if (where == "tmpfs") {
        // 256 MiB holds two 64 MiB files even written out in full, so a copy that fills holes is
        // caught by the block count, not by the disk running out.
        disk.reset(new SmallDisk(p("disk"), 256 * 1024 * 1024));
        if (!disk->isMounted())
            QSKIP("this machine does not allow mounting a small file system");
    }
    const QString folder = where == "tmpfs" ? p("disk") : p("");
    QFile file(folder + "/sparse.img");
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const Extent &e : data) {
        // qMax keeps a later extent from shrinking the file; for {20 MiB, 8192} the size becomes
        // 20 MiB plus 8192 before the write at 20 MiB.
        QVERIFY(file.resize(qMax(file.size(), e.at + e.length)));
        QVERIFY(file.seek(e.at));
        QCOMPARE(file.write(QByteArray(e.length, 'x')), e.length);
    }
    file.close();
    QVERIFY(::chmod(QFile::encodeName(folder + "/sparse.img").constData(), 0640) == 0);
    // Five nanoseconds, so a copy that kept only whole seconds fails the time check.
    setMtime(folder + "/sparse.img", 1234567890, 5);
    // Over an older copy as well: the replacement keeps the holes too.
    QVERIFY(TestFiles::write(folder + "/copy/sparse.img", "an older copy"));

    const auto copy = Platform::copyFileReplacing(folder + "/sparse.img", folder + "/copy/sparse.img");
    QVERIFY2(copy, qPrintable(copy.text()));
    const qint64 bytes = copy->size;
    QCOMPARE(bytes, QFileInfo(folder + "/sparse.img").size());
    QCOMPARE(QFileInfo(folder + "/copy/sparse.img").size(), bytes);
    // No more blocks than the original (a little room for a file system's own rounding).
    const qint64 original = blocksOf(folder + "/sparse.img");
    const qint64 copied = blocksOf(folder + "/copy/sparse.img");
    // 16 blocks of 512 bytes is 8 KiB of slack; a copy that wrote its holes out would need far
    // more.
    QVERIFY2(copied <= original + 16, qPrintable(QString("%1 blocks for %2").arg(copied).arg(original)));
    QVERIFY(sameBytes(folder + "/copy/sparse.img", folder + "/sparse.img"));
    QCOMPARE(mtimeNs(folder + "/copy/sparse.img"), mtimeNs(folder + "/sparse.img"));
    QCOMPARE(QFileInfo(folder + "/copy/sparse.img").permissions(), QFileInfo(folder + "/sparse.img").permissions());
    QVERIFY(temporaryLeftovers(folder + "/copy").isEmpty());
}

// Writing twice to one name, the second content being shorter: the file must hold only the second,
// with no link reported and nothing else left in the folder.
void tst_FileCopy::writesIntoAFolderWhole()
{
    QVERIFY(TestFiles::makeDir(p("dst")));
    const Platform::FileDescriptor fd = openFolder("dst");
    QVERIFY(fd.isOpen());
    std::optional<QByteArray> link;
    const Platform::Result<> first =
        Platform::writeFileInFolder(fd.get(), "notes.json", "first version, longer", &link);
    QVERIFY2(first, qPrintable(first.text()));
    QVERIFY(Platform::writeFileInFolder(fd.get(), "notes.json", "second", &link));
    QCOMPARE(TestFiles::read(p("dst/notes.json")), QByteArray("second"));
    QVERIFY(!link);
    QCOMPARE(QDir(p("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"notes.json"});
}

namespace {

// The calls of a write whose step `step` ("write", "sync" or "naming") fails with `failure`,
// as a full or failing disk makes it fail.
Platform::FileSystemCalls failingAt(const QString &step, int failure)
{
    Platform::FileSystemCalls calls;
    // Generic over any arguments, so one failing body fits every hook's signature; it sets errno
    // before returning -1.
    const auto fails = [failure](auto...) {
        errno = failure;
        return -1;
    };
    if (step == "write") {
        // The write hook must return ssize_t, so the int from fails is converted.
        calls.write = [fails](int fd, const void *data, size_t size) { return ssize_t(fails(fd, data, size)); };
    } else if (step == "sync") {
        calls.sync = fails;
    } else if (step == "naming") {
        // Both kinds of rename and link fail, so the file cannot get its name by any of the paths
        // tried.
        calls.rename = calls.exclusiveRename = fails;
        calls.link = fails;
    }
    return calls;
}

}

void tst_FileCopy::aFailingWriteLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("failure");
    QTest::newRow("a write: disk full") << "write" << ENOSPC;
    QTest::newRow("the sync: the disk fails") << "sync" << EIO;
    QTest::newRow("the naming") << "naming" << EROFS;
}

void tst_FileCopy::aFailingWriteLeavesTheOldFile()
{
    QFETCH(QString, step);
    QFETCH(int, failure);
    QVERIFY(TestFiles::write(p("dst/notes.json"), "the old notes"));
    const Platform::FileDescriptor fd = openFolder("dst");
    Platform::Result<> written;
    Platform::Result<> writtenNew;
    Platform::Result<> writtenOnlyNew;
    {
        ScopedFileSystemCalls calls(failingAt(step, failure));
        // Three calls under the same failing hooks: one replacing an existing file, one making a
        // new name, and one that must never replace anything.
        written = Platform::writeFileInFolder(fd.get(), "notes.json", "new notes");
        QCOMPARE(written.text(), Platform::errorText(failure));
        writtenNew = Platform::writeFileInFolder(fd.get(), "new.json", "new");
        QCOMPARE(writtenNew.text(), Platform::errorText(failure));
        writtenOnlyNew = Platform::writeNewFileInFolder(fd.get(), "other.json", "new");
    }
    QVERIFY(!written);
    QVERIFY(!writtenNew);
    QVERIFY(!writtenOnlyNew);
    // other.json does not exist, so the new-only write must report the injected failure, never
    // EEXIST.
    QVERIFY(writtenOnlyNew.error() != EEXIST);
    QCOMPARE(writtenOnlyNew.text(), Platform::errorText(failure));
    // The number reaches the caller too, which tells a full disk from a failing one by it.
    for (const Platform::Result<> &result : {written, writtenNew, writtenOnlyNew})
        QCOMPARE(result.error(), failure);
    QCOMPARE(TestFiles::read(p("dst/notes.json")), QByteArray("the old notes"));
    // Only the old file may remain: no new.json, no other.json and no temporary.
    QCOMPARE(QDir(p("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"notes.json"});
}

void tst_FileCopy::aLinkAtTheTargetIsReplacedNotFollowed_data()
{
    QTest::addColumn<QString>("how");    // write or copy
    QTest::addColumn<QString>("target"); // what the link points to
    QTest::newRow("write over a link to a file") << "write"
                                                 << "outside/keep.txt";
    QTest::newRow("write over a link to nothing") << "write"
                                                  << "outside/none.txt";
    QTest::newRow("copy over a link to a file") << "copy"
                                                << "outside/keep.txt";
    QTest::newRow("copy over a link to a folder") << "copy"
                                                  << "outside";
}

void tst_FileCopy::aLinkAtTheTargetIsReplacedNotFollowed()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QVERIFY(TestFiles::write(p("outside/keep.txt"), "outside"));
    QVERIFY(TestFiles::write(p("src/a.txt"), "new content"));
    QVERIFY(TestFiles::makeDir(p("dst")));
    // The link target is an absolute path under the test folder.
    QVERIFY(QFile::link(p(target), p("dst/a.txt")));
    const Platform::FileDescriptor dst = openFolder("dst");
    const Platform::FileDescriptor src = openFolder("src");
    QString error;
    std::optional<QByteArray> link;
    bool ok = false;
    if (how == "write") {
        const Platform::Result<> written = Platform::writeFileInFolder(dst.get(), "a.txt", "new content", &link);
        ok = written.ok();
        error = written.text();
    } else {
        const auto copied = Platform::copyFileIntoFolder(src.get(), "a.txt", dst.get(), "a.txt");
        ok = copied.ok();
        error = copied.text();
        // A copy reports the link it replaced in replacedLink, the same as the out-parameter of a
        // write.
        link = copied ? copied->replacedLink : std::nullopt;
    }
    QVERIFY2(ok, qPrintable(error));
    // The reported text is the link's own absolute target, unresolved.
    QCOMPARE(link, std::optional<QByteArray>(QFile::encodeName(p(target))));
    QVERIFY(!QFileInfo(p("dst/a.txt")).isSymLink());
    QCOMPARE(TestFiles::read(p("dst/a.txt")), QByteArray("new content"));
    QCOMPARE(TestFiles::read(p("outside/keep.txt")), QByteArray("outside"));
    // Nothing was written through the link: keep.txt is unchanged and no none.txt was created
    // outside.
    QCOMPARE(QDir(p("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"keep.txt"});
}

void tst_FileCopy::aNewFileNeverTakesATakenName_data()
{
    QTest::addColumn<QString>("standing"); // what already has the name
    QTest::addColumn<bool>("unnamed");     // the file is written unnamed (else under a temporary name)
    // Every kind of standing name is tried both with an unnamed file and with a named temporary.
    for (const bool unnamed : {true, false}) {
        for (const char *standing : {"a file", "a link to a file", "a link to nothing", "a folder"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(standing, unnamed ? "unnamed" : "named temporary")))
                << QString(standing) << unnamed;
    }
}

void tst_FileCopy::aNewFileNeverTakesATakenName()
{
    QFETCH(QString, standing);
    QFETCH(bool, unnamed);
    // Without the Linux calls no unnamed file is ever made, so those rows would test nothing.
    if (unnamed && !SORVANE_LINUX_CALLS)
        QSKIP("this build writes every file under a temporary name");
    QVERIFY(TestFiles::write(p("outside/keep.txt"), "outside"));
    QVERIFY(TestFiles::makeDir(p("dst")));
    const QString name = p("dst/report.json");
    if (standing == "a file")
        QVERIFY(TestFiles::write(name, "the earlier report"));
    else if (standing == "a link to a file")
        QVERIFY(QFile::link(p("outside/keep.txt"), name));
    else if (standing == "a link to nothing")
        QVERIFY(QFile::link(p("outside/none.txt"), name));
    else
        QVERIFY(TestFiles::write(name + "/inside.txt", "inside"));
    const Platform::FileDescriptor fd = openFolder("dst");

    bool unnamedOpened = false;
    Platform::FileSystemCalls calls;
    // O_TMPFILE includes the O_DIRECTORY bits, so the full mask is compared to avoid matching
    // plain folder opens. For named rows the unnamed open fails with EOPNOTSUPP, forcing the
    // temporary-name path.
    calls.open = [&](int dirFd, const char *path, int flags, mode_t mode) {
#ifdef O_TMPFILE
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            if (!unnamed) {
                errno = EOPNOTSUPP;
                return -1;
            }
            unnamedOpened = true;
        }
#endif
        return ::openat(dirFd, path, flags, mode);
    };
    Platform::Result<> written;
    {
        ScopedFileSystemCalls scoped(calls);
        written = Platform::writeNewFileInFolder(fd.get(), "report.json", "a later report");
    }
    // The row asked for an unnamed file, but no unnamed open was attempted, so this file system
    // offers none.
    if (unnamed && !unnamedOpened)
        QSKIP("this file system keeps no unnamed files");

    QVERIFY(!written);
    QVERIFY2(written.error() == EEXIST, qPrintable(written.text()));
    QCOMPARE(written.text(), Platform::errorText(EEXIST));
    if (standing == "a file") {
        QCOMPARE(TestFiles::read(name), QByteArray("the earlier report"));
    } else if (standing == "a folder") {
        QVERIFY(QFileInfo(name).isDir());
        QCOMPARE(TestFiles::read(name + "/inside.txt"), QByteArray("inside"));
    } else {
        QCOMPARE(QFileInfo(name).symLinkTarget(),
                 p(standing == "a link to a file" ? "outside/keep.txt" : "outside/none.txt"));
    }
    QCOMPARE(TestFiles::read(p("outside/keep.txt")), QByteArray("outside"));
    QCOMPARE(QDir(p("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"keep.txt"});
    // System is listed too, so a leftover of any kind beside report.json would fail the test.
    QCOMPARE(QDir(p("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"report.json"});
}

// removeLinkAt returns the removed link's text; a regular file or folder gives EINVAL and a
// missing name ENOENT, leaving them and the link's target untouched.
void tst_FileCopy::removesALinkButNothingElse()
{
    QVERIFY(TestFiles::write(p("dst/file.txt"), "a file"));
    QVERIFY(TestFiles::makeDir(p("dst/folder")));
    QVERIFY(TestFiles::write(p("outside/keep.txt"), "outside"));
    QVERIFY(QFile::link(p("outside"), p("dst/link")));
    const Platform::FileDescriptor fd = openFolder("dst");
    const Platform::Result<QByteArray> removed = Platform::removeLinkAt(fd.get(), "link");
    QVERIFY(removed);
    QCOMPARE(*removed, QFile::encodeName(p("outside")));
    // A name that is not a link must not be removed, whatever it is.
    QCOMPARE(Platform::removeLinkAt(fd.get(), "file.txt").error(), EINVAL);
    QCOMPARE(Platform::removeLinkAt(fd.get(), "folder").error(), EINVAL);
    QCOMPARE(Platform::removeLinkAt(fd.get(), "missing").error(), ENOENT);
    QCOMPARE(QDir(p("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"file.txt", "folder"}));
    QCOMPARE(TestFiles::read(p("dst/file.txt")), QByteArray("a file"));
    QCOMPARE(TestFiles::read(p("outside/keep.txt")), QByteArray("outside"));
}

QTEST_GUILESS_MAIN(tst_FileCopy)
#include "tst_FileCopy.moc"
