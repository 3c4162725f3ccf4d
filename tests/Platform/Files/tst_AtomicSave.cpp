/*
 * Checks that `Platform::saveAtomically` either replaces a file whole or leaves the old one
 * untouched, and that it reports why it failed. `failing` builds a set of system calls in which
 * one step fails. `ScopedFileSystemCalls` holds that set in a block around the save, and the
 * outcome is checked after the block closes, on the real files. The save is run from whole bytes
 * and from a producer that writes pieces. Further cases cover a new name, interrupted and short
 * writes, a real full disk when `SmallDisk` can mount one, a link at the target name, and file
 * permissions.
 */
#include "Platform/Files/AtomicSave.h"
#include "ScopedFileSystemCalls.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One member per step that can go wrong. `contentsGiveUp` replaces no call: in that case the
// producer gives up on its own.
enum class Fault {
    fullAtFirstWrite,
    fullAfterPart,
    writeTakesNothing,
    syncFails,
    closeFails,
    renameFails,
    contentsGiveUp
};

// A save's system calls with one of them failing as a full or broken disk makes it fail.
Platform::FileSystemCalls failing(Fault fault)
{
    // Only the member for the chosen fault is replaced; the others stay as a default-constructed
    // `FileSystemCalls` holds them.
    Platform::FileSystemCalls calls;
    switch (fault) {
    case Fault::fullAtFirstWrite:
        // Fails at once as a full disk would, so no byte of the new contents is written.
        calls.write = [](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        break;
    case Fault::fullAfterPart:
        // The mutable flag lets the first call really write half the bytes, a short write, and
        // every later call then reports a full disk.
        calls.write = [written = false](int fd, const void *data, size_t size) mutable -> ssize_t {
            if (written) {
                errno = ENOSPC;
                return -1;
            }
            written = true;
            // Returning fewer bytes than asked forces the save to come back for the rest, and that
            // second write is the one that fails.
            return ::write(fd, data, size / 2);
        };
        break;
    case Fault::writeTakesNothing:
        // A write that reports zero bytes without an error; the rows expect it to be reported as a
        // full disk.
        calls.write = [](int, const void *, size_t) -> ssize_t { return 0; };
        break;
    case Fault::syncFails:
        calls.sync = [](int) {
            errno = EIO;
            return -1;
        };
        break;
    case Fault::closeFails:
        // The descriptor is really closed so nothing leaks, yet the call reports a lost write.
        calls.close = [](int fd) {
            ::close(fd);
            errno = EIO;
            return -1;
        };
        break;
    case Fault::renameFails:
        // Fails the final rename, after all contents were written and synced.
        calls.rename = [](int, const char *, int, const char *) {
            errno = EROFS;
            return -1;
        };
        break;
    case Fault::contentsGiveUp:
        break;
    }
    return calls;
}

// Hidden and system entries are listed too, so a leftover temporary file with a dot name is still
// caught.
QStringList everyName(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    // `lstat` gives a link's own mode rather than its target's. The zeroed struct makes a failed
    // call give mode 0.
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

}

// Declared as a metatype so that `Fault` can be a QTest data column.
Q_DECLARE_METATYPE(Fault)

// One-step saves: whatever step fails, the old file stays whole and the caller hears why.
class tst_AtomicSave : public QObject
{
    Q_OBJECT

private slots:
    // Whole or made a piece at a time while it is written.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("inPieces");
        QTest::addColumn<QString>("reason");
        for (const bool inPieces : {false, true}) {
            // `newRow` returns a reference, so the helper hands back a pointer to it. The name
            // gains ", in pieces" for the producer run.
            const auto row = [inPieces](const char *name) {
                return &QTest::newRow(qPrintable(QString(name) + (inPieces ? ", in pieces" : "")));
            };
            *row("disk full at the first write") << Fault::fullAtFirstWrite << inPieces << "No space left on device";
            *row("disk full after a part was written") << Fault::fullAfterPart << inPieces << "No space left on device";
            *row("a write that takes nothing") << Fault::writeTakesNothing << inPieces << "No space left on device";
            *row("sync to disk fails") << Fault::syncFails << inPieces << "Input/output error";
            *row("close reports a lost write") << Fault::closeFails << inPieces << "Input/output error";
            *row("rename fails") << Fault::renameFails << inPieces << "Read-only file system";
        }
        // Only the producer can give up, so this row runs in pieces alone. A producer that gives
        // up is expected to be reported as "Operation canceled".
        QTest::newRow("the contents cannot be made") << Fault::contentsGiveUp << true << "Operation canceled";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, inPieces);
        QFETCH(QString, reason);
        TestHome home;
        const QString folder = home.filePath("data");
        const QString path = folder + "/config.json";
        // The old contents that every failed save must leave intact.
        QVERIFY(TestFiles::write(path, "the old, whole file"));

        Platform::Result<> saved;
        {
            // The failing calls are in force only inside this block, so the checks after it read
            // the files with real calls.
            ScopedFileSystemCalls calls(failing(fault));
            int pieces = 0;
            // Writes three pieces of 4000 bytes. For `contentsGiveUp` it stops after the first
            // piece, and it stops as soon as a write is refused.
            const auto produce = [&](const Platform::PieceWriter &write) {
                for (int i = 0; i < 3; ++i) {
                    if (fault == Fault::contentsGiveUp && i == 1)
                        return false;
                    if (!write(QByteArray(4000, 'n')))
                        return false;
                    ++pieces;
                }
                return true;
            };
            // The whole-bytes case writes 10000 bytes, so `fullAfterPart` still has a second write
            // to fail.
            saved = inPieces ? Platform::saveAtomically(path, produce)
                             : Platform::saveAtomically(path, QByteArray(10000, 'n'));
            QVERIFY(!saved);
            // A writer that failed is not asked again.
            if (fault == Fault::fullAtFirstWrite || fault == Fault::writeTakesNothing)
                QCOMPARE(pieces, 0);
        }
        // The old contents must be intact after every fault, rename failures included.
        QCOMPARE(TestFiles::read(path), QByteArray("the old, whole file"));
        // The message must name both the file and the system's reason.
        QVERIFY2(saved.text().contains(path) && saved.text().contains(reason), qPrintable(saved.text()));
        QCOMPARE(everyName(folder), QStringList{"config.json"}); // no temporary left behind
    }

    // Where nothing stood, a save that fails leaves nothing either: also when only the close
    // tells of a lost write, once the file has taken its name.
    void failureOnANewNameLeavesNothing_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << Fault::fullAtFirstWrite << "No space left on device";
        QTest::newRow("sync to disk fails") << Fault::syncFails << "Input/output error";
        QTest::newRow("close reports a lost write") << Fault::closeFails << "Input/output error";
    }
    void failureOnANewNameLeavesNothing()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        TestHome home;
        const QString folder = home.filePath("data");
        QVERIFY(TestFiles::makeDir(folder));
        Platform::Result<> saved;
        {
            ScopedFileSystemCalls calls(failing(fault));
            // The folder starts empty, so any entry left afterwards would be a temporary file or a
            // half-made file.
            saved = Platform::saveAtomically(folder + "/new.json", QByteArray(100, 'n'));
            QVERIFY(!saved);
        }
        QVERIFY2(saved.text().contains(reason), qPrintable(saved.text()));
        QCOMPARE(everyName(folder), QStringList());
    }

    void interruptedAndShortWritesGiveTheWholeFile()
    {
        TestHome home;
        const QString path = home.filePath("file.json");
        Platform::FileSystemCalls calls;
        // Odd-numbered calls are interrupted and even ones take at most 1000 bytes. The 4500 bytes
        // thus need 5 writes (4 × 1000 + 500) with 5 interruptions in between.
        calls.write = [call = 0](int fd, const void *data, size_t size) mutable -> ssize_t {
            if (++call % 2 == 1) {
                errno = EINTR;
                return -1;
            }
            return ::write(fd, data, qMin<size_t>(size, 1000));
        };
        const QByteArray bytes(4500, 'x');
        // These calls stay in force to the end of the test, so the piece-by-piece save below meets
        // the same interruptions.
        ScopedFileSystemCalls scoped(calls);
        Platform::Result<> saved = Platform::saveAtomically(path, bytes);
        QVERIFY2(saved, qPrintable(saved.text()));
        QCOMPARE(TestFiles::read(path), bytes);

        // Pieces made while the file is written end up whole and in order.
        const QList<QByteArray> pieces{QByteArray(2500, 'a'), QByteArray(), QByteArray(1700, 'b'), "c"};
        const auto produce = [&](const Platform::PieceWriter &write) {
            // `all_of` stops at the first refused piece, which passes the failure back to the
            // save.
            return std::all_of(pieces.cbegin(), pieces.cend(), [&](const QByteArray &piece) { return write(piece); });
        };
        saved = Platform::saveAtomically(path, produce);
        QVERIFY2(saved, qPrintable(saved.text()));
        // 2500 + 0 + 1700 + 1 = 4201 bytes, in the order the pieces were given.
        QCOMPARE(TestFiles::read(path), pieces.join());
    }

    void fullDiskKeepsTheOldFile()
    {
        SmallDisk disk;
        // Without a small disk that can be mounted, the test is skipped, giving the reason.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString path = disk.path() + "/config.json";
        QVERIFY(Platform::saveAtomically(path, "the old, whole file"));
        // The old file is saved while there is still room; only then is the disk filled.
        QVERIFY(disk.fill());

        Platform::Result<> saved = Platform::saveAtomically(path, QByteArray(20000, 'n'));
        QVERIFY(!saved);
        QVERIFY2(saved.text().contains("No space left on device"), qPrintable(saved.text()));
        QCOMPARE(TestFiles::read(path), QByteArray("the old, whole file"));
        // Only the old file and "filler" may remain; no temporary file is left.
        QCOMPARE(everyName(disk.path()), (QStringList{"config.json", "filler"}));

        // Once room is made, the same save succeeds, so the earlier failure was due to space
        // alone.
        disk.makeRoom();
        saved = Platform::saveAtomically(path, QByteArray(20000, 'n'));
        QVERIFY2(saved, qPrintable(saved.text()));
        QCOMPARE(TestFiles::read(path).size(), 20000);
    }

    // A link planted at the file's name must not lead the save to write somewhere else.
    void linkAtTheNameIsReplacedNotFollowed()
    {
        TestHome home;
        const QString outside = home.filePath("elsewhere/precious.txt");
        QVERIFY(TestFiles::write(outside, "not ours to write"));
        QVERIFY(TestFiles::makeDir(home.filePath("data")));
        const QString path = home.filePath("data/config.json");
        // The name to be saved is a link that leads outside the data folder.
        QVERIFY(QFile::link(outside, path));

        // The save must replace the link itself, leaving its target untouched.
        QVERIFY(Platform::saveAtomically(path, "new"));
        QCOMPARE(TestFiles::read(outside), QByteArray("not ours to write"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(TestFiles::read(path), QByteArray("new"));
    }

    void permissions()
    {
        TestHome home;
        const QString kept = home.filePath("private.json");
        QVERIFY(TestFiles::write(kept, "old"));
        // Gives the existing file a mode other than the default, to show that the save keeps it.
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0600) == 0);
        QVERIFY(Platform::saveAtomically(kept, "new"));
        // 07777 masks off the file-type bits from `st_mode`.
        QCOMPARE(modeOf(kept) & 07777, mode_t(0600));

        // `umask` can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const QString fresh = home.filePath("fresh.json");
        QVERIFY(Platform::saveAtomically(fresh, "new"));
        // A new file gets 0666 less the umask; a mask of 022, for example, gives 0644.
        QCOMPARE(modeOf(fresh) & 07777, mode_t(0666 & ~mask));
    }
};

// Runs the tests with a console application, so no display is needed.
QTEST_GUILESS_MAIN(tst_AtomicSave)
#include "tst_AtomicSave.moc"
