#include "Platform/Files/BackgroundFlush.h"
#include "Platform/Files/LinuxCalls.h"
#include "ScopedFileSystemCalls.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// What the flushes beside a copy say is on the drive for sure.
class tst_BackgroundFlush : public QObject
{
    Q_OBJECT

private slots:
    void storedFollowsTheFlushesThatSucceed_data();
    void storedFollowsTheFlushesThatSucceed();
};

void tst_BackgroundFlush::storedFollowsTheFlushesThatSucceed_data()
{
    QTest::addColumn<int>("failingFlush"); // the one flush that fails, counted from 1; 0: none
    QTest::addColumn<qint64>("stored");
    QTest::newRow("every flush succeeds") << 0 << qint64(3000);
    // After a failure no flush tells more: the failure went to this description alone.
    QTest::newRow("the second flush fails") << 2 << qint64(1000);
    QTest::newRow("the first flush fails") << 1 << qint64(0);
}

void tst_BackgroundFlush::storedFollowsTheFlushesThatSucceed()
{
#if !SORVANE_LINUX_CALLS
    QSKIP("this build has no flush of a whole file system beside the copy");
#endif
    QFETCH(int, failingFlush);
    QFETCH(qint64, stored);
    QTemporaryDir dir;
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    std::atomic<int> flushes = 0;
    std::atomic<qint64> written = 0;
    Platform::FileSystemCalls calls;
    // Each flush begins with 1000 bytes more written than the one before it.
    calls.flushBeside = [&](int) {
        const int n = ++flushes;
        if (n == failingFlush) {
            errno = EIO;
            return -1;
        }
        return 0;
    };
    const ScopedFileSystemCalls seam(calls);
    {
        Platform::BackgroundFlush flush(folder, std::chrono::milliseconds(1),
                                        [&] { return written.fetch_add(1000) + 1000; });
        // One thread flushes in turn: once the fourth has begun, the first three have ended.
        QTRY_VERIFY_WITH_TIMEOUT(flushes.load() >= 4, 20000);
        if (failingFlush)
            QCOMPARE(flush.stored(), stored);
        else
            QVERIFY(flush.stored() >= stored);
    }
    ::close(folder);
}

QTEST_GUILESS_MAIN(tst_BackgroundFlush)
#include "tst_BackgroundFlush.moc"
