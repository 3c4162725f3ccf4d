/*
 * Tests Platform::saveAtomically by swapping its system calls, through
 * setSaveSystemCallsForTesting, for ones that fail the way a full or broken disk does. After each
 * failure, the old file must be unchanged, the error must name the path and the system's reason,
 * and no temporary may be left in the folder. Other tests check retries on interrupted and short
 * writes, a real small disk that fills up, that a link at the name is replaced rather than written
 * through, and the file modes a save keeps or gives.
 */
#include "Platform/AtomicSave.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Fault { fullAtFirstWrite, fullAfterPart, writeTakesNothing, syncFails, closeFails, renameFails };

// A save's system calls with one of them failing as a full or broken disk makes it fail.
Platform::SaveSystemCalls failing(Fault fault)
{
    // Only the member for the chosen fault is set; the rest keep their default values.
    Platform::SaveSystemCalls calls;
    switch (fault) {
    case Fault::fullAtFirstWrite:
        calls.write = [](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        break;
    case Fault::fullAfterPart:
        // Writes half of the first buffer and fails every later call with ENOSPC: of 10000 bytes,
        // 5000 land before the save must give up.
        calls.write = [written = false](int fd, const void *data, size_t size) mutable -> ssize_t {
            if (written) {
                errno = ENOSPC;
                return -1;
            }
            written = true;
            return ::write(fd, data, size / 2);
        };
        break;
    case Fault::writeTakesNothing:
        // Returns zero bytes with errno untouched; this row still expects the reason No space left
        // on device.
        calls.write = [](int, const void *, size_t) -> ssize_t { return 0; };
        break;
    case Fault::syncFails:
        calls.sync = [](int) {
            errno = EIO;
            return -1;
        };
        break;
    case Fault::closeFails:
        // Closes for real so no descriptor is left open, yet reports EIO as a close that lost an
        // earlier write.
        calls.close = [](int fd) {
            ::close(fd);
            errno = EIO;
            return -1;
        };
        break;
    case Fault::renameFails:
        calls.rename = [](const char *, const char *) {
            errno = EROFS;
            return -1;
        };
        break;
    }
    return calls;
}

struct ScopedSaveCalls
{
    // The destructor puts back empty calls, even when a QVERIFY returns early from the test.
    explicit ScopedSaveCalls(const Platform::SaveSystemCalls &calls) { Platform::setSaveSystemCallsForTesting(calls); }
    ~ScopedSaveCalls() { Platform::setSaveSystemCallsForTesting({}); }
};

QStringList everyName(const QString &folder)
{
    // Hidden and system entries are included, so a leftover temporary with a dot name would still
    // be seen.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    // Zero-initialized, so a failed lstat yields mode 0 and fails any comparison; lstat examines a
    // link itself, not its target.
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

}

// Lets Fault be the type of a QTest data column.
Q_DECLARE_METATYPE(Fault)

// One-step saves: whatever step fails, the old file stays whole and the caller hears why.
class tst_AtomicSave : public QObject
{
    Q_OBJECT

private slots:
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full at the first write") << Fault::fullAtFirstWrite << "No space left on device";
        QTest::newRow("disk full after a part was written") << Fault::fullAfterPart << "No space left on device";
        QTest::newRow("a write that takes nothing") << Fault::writeTakesNothing << "No space left on device";
        QTest::newRow("sync to disk fails") << Fault::syncFails << "Input/output error";
        QTest::newRow("close reports a lost write") << Fault::closeFails << "Input/output error";
        QTest::newRow("rename fails") << Fault::renameFails << "Read-only file system";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        TestHome home;
        const QString folder = home.filePath("data");
        const QString path = folder + "/config.json";
        QVERIFY(TestFiles::write(path, "the old, whole file"));

        QString error;
        {
            // The inner scope puts the calls back before the checks that follow.
            ScopedSaveCalls calls(failing(fault));
            QVERIFY(!Platform::saveAtomically(path, QByteArray(10000, 'n'), &error));
        }
        QCOMPARE(TestFiles::read(path), QByteArray("the old, whole file"));
        QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
        QCOMPARE(everyName(folder), QStringList{"config.json"}); // no temporary left behind
    }

    void interruptedAndShortWritesGiveTheWholeFile()
    {
        TestHome home;
        const QString path = home.filePath("file.json");
        Platform::SaveSystemCalls calls;
        // Odd-numbered calls fail with EINTR and even ones write at most 1000 bytes: 4500 bytes
        // take ten calls, four writing 1000 and the tenth 500, each after an interruption.
        calls.write = [call = 0](int fd, const void *data, size_t size) mutable -> ssize_t {
            if (++call % 2 == 1) {
                errno = EINTR;
                return -1;
            }
            return ::write(fd, data, qMin<size_t>(size, 1000));
        };
        const QByteArray bytes(4500, 'x');
        ScopedSaveCalls scoped(calls);
        QString error;
        QVERIFY2(Platform::saveAtomically(path, bytes, &error), qPrintable(error));
        QCOMPARE(TestFiles::read(path), bytes);
    }

    void fullDiskKeepsTheOldFile()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString path = disk.path() + "/config.json";
        QVERIFY(Platform::saveAtomically(path, "the old, whole file"));
        // Takes up the rest of the small disk, so the next, larger save cannot find room.
        QVERIFY(disk.fill());

        QString error;
        QVERIFY(!Platform::saveAtomically(path, QByteArray(20000, 'n'), &error));
        QVERIFY2(error.contains("No space left on device"), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("the old, whole file"));
        // Only the old file and the filler remain, no temporary.
        QCOMPARE(everyName(disk.path()), (QStringList{"config.json", "filler"}));

        // With room made, the same save succeeds, so the failed one left nothing in the way.
        disk.makeRoom();
        QVERIFY2(Platform::saveAtomically(path, QByteArray(20000, 'n'), &error), qPrintable(error));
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
        // The link points outside data; a save that followed it would overwrite precious.txt.
        QVERIFY(QFile::link(outside, path));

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
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0600) == 0);
        QVERIFY(Platform::saveAtomically(kept, "new"));
        // An existing file's 0600 survives the replacement; masking with 07777 keeps the
        // permission and special bits and drops the file type.
        QCOMPARE(modeOf(kept) & 07777, mode_t(0600));

        // The umask can only be read by setting it, so it is set to 0 and put straight back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const QString fresh = home.filePath("fresh.json");
        QVERIFY(Platform::saveAtomically(fresh, "new"));
        // A new file gets 0666 less the umask: with 022 that is 0644.
        QCOMPARE(modeOf(fresh) & 07777, mode_t(0666 & ~mask));
    }
};

QTEST_GUILESS_MAIN(tst_AtomicSave)
#include "tst_AtomicSave.moc"
