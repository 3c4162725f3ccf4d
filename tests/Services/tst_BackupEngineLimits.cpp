#include "BackupEngineTest.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace BackupEngineChecks;

// A run within the descriptors the process may open: its walk, its folders in the copy and the
// files waiting for their syncs share what is left, whatever the limit and however deep the tree.
class tst_BackupEngineLimits : public BackupEngineTest
{
    Q_OBJECT

private slots:
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void aLowLimitStillCopiesEveryFile_data();
    void aLowLimitStillCopiesEveryFile();
    void filesWaitingForTheirSyncsMakeWayForTheNext();
};

namespace {

// The descriptors the test process has open.
int openDescriptors()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    int open = 0;
    for (rlim_t fd = 0; fd < std::min<rlim_t>(limit.rlim_cur, 65536); ++fd)
        open += ::fcntl(int(fd), F_GETFD) != -1 ? 1 : 0;
    return open;
}

}

void tst_BackupEngineLimits::aLowLimitStillCopiesEveryFile_data()
{
    QTest::addColumn<int>("free");  // descriptors the run may open beside those already open
    QTest::addColumn<int>("depth"); // of the folders, each holding files
    QTest::newRow("14 free, a shallow tree") << 14 << 3;
    QTest::newRow("26 free, a shallow tree") << 26 << 3;
    QTest::newRow("26 free, a deep tree") << 26 << 40;
    QTest::newRow("42 free, a deep tree") << 42 << 60;
    QTest::newRow("58 free, a deep tree") << 58 << 60;
}

void tst_BackupEngineLimits::aLowLimitStillCopiesEveryFile()
{
    QFETCH(int, free);
    QFETCH(int, depth);
    const QString t = m_dir->path();
    constexpr int kBranches = 2;
    constexpr int kFilesPerFolder = 3;
    for (int branch = 0; branch < kBranches; ++branch) {
        QString folder = QString("%1/src/b%2").arg(t).arg(branch);
        for (int level = 0; level < depth; ++level) {
            folder += QString("/l%1").arg(level);
            for (int i = 0; i < kFilesPerFolder; ++i)
                QVERIFY(TestFiles::write(QString("%1/f%2").arg(folder).arg(i), QByteArray(10 + i, 'x')));
        }
    }
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    struct rlimit before;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const int open = openDescriptors();
    QVERIFY(open > 0);
    struct rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, rlim_t(open + free));
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                                  QDateTime::currentDateTimeUtc()));
    ::setrlimit(RLIMIT_NOFILE, &before);
    QVERIFY(ended);
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(kBranches * depth * kFilesPerFolder));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
}

// Where the process may open no more, the files waiting for their syncs hold descriptors of its
// own: they are finished first and the copy that met the limit is made again, not skipped.
void tst_BackupEngineLimits::filesWaitingForTheirSyncsMakeWayForTheNext()
{
#if SORVANE_LINUX_CALLS
    QSKIP("No file waits for its sync here.");
#else
    const QString t = m_dir->path();
    constexpr int kFiles = 4;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.txt").arg(t).arg(i), QByteArray(10 + i, 'x')));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    std::mutex mutex;
    std::condition_variable changed;
    int syncing = 0;
    int landings = 0;
    bool refused = false;
    Platform::FileSystemCalls calls;
    calls.syncCopy = [&](int fd) {
        {
            std::unique_lock lock(mutex);
            ++syncing;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::minutes(1), [&] { return refused; });
        }
        return ::fsync(fd);
    };
    // The landing of the second file, while the first waits for its sync, meets the limit. The
    // run's own files land too, elsewhere, and are not counted.
    const QByteArray copyFolder = QFile::encodeName(machineFolder(t + "/Dest") + "/Latest/Personal Files/src");
    const auto inTheCopy = [&](int dirFd) {
        struct stat folder;
        struct stat copy;
        return ::fstat(dirFd, &folder) == 0 && ::stat(copyFolder.constData(), &copy) == 0
               && Platform::FileIdentity::of(folder) == Platform::FileIdentity::of(copy);
    };
    calls.open = [&](int dirFd, const char *path, int flags, mode_t mode) {
        const QByteArray name(path);
        if ((flags & O_EXCL) && name.startsWith('.') && name.endsWith(".tmp") && inTheCopy(dirFd)) {
            std::unique_lock lock(mutex);
            if (++landings == 2 && changed.wait_for(lock, std::chrono::minutes(1), [&] { return syncing > 0; })) {
                refused = true;
                changed.notify_all();
                errno = EMFILE;
                return -1;
            }
        }
        return ::openat(dirFd, path, flags, mode);
    };
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls seams(calls);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(refused);
    QVERIFY(ended && engine.lastReport());
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(kFiles));
#endif
}

QTEST_GUILESS_MAIN(tst_BackupEngineLimits)
#include "tst_BackupEngineLimits.moc"
