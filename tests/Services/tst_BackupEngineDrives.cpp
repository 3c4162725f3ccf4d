#include "BackupEngineTest.h"
#include "LossyDrive.h"
#include "Platform/Files/FileDataCopy.h"

using namespace BackupEngineChecks;

// A destination drive that fills, fails, fails to store, or goes away during a run.
class tst_BackupEngineDrives : public BackupEngineTest
{
    Q_OBJECT

private slots:
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void destinationFullOrReadOnly_data();
    void destinationFullOrReadOnly();
    void aDriveThatFailsPartWay_data();
    void aDriveThatFailsPartWay();
    void theFileBeingCopiedIsNamedFromItsStart();
    void aDiskThatFailsToSyncKeepsTheOldManifestAndReports();
    void aDriveThatDoesNotStoreTheCopyFailsTheRun_data();
    void aDriveThatDoesNotStoreTheCopyFailsTheRun();
    void aLossSeenByAFlushBesideTheCopyStillFailsTheRun();
    void aDriveGoneAfterTheCheck_data();
    void aDriveGoneAfterTheCheck();
    void aShortCopyIsNeverCounted_data();
    void aShortCopyIsNeverCounted();
};

void tst_BackupEngineDrives::destinationFullOrReadOnly_data()
{
    QTest::addColumn<QString>("disk"); // what becomes of the destination
    QTest::newRow("fills up during the run") << "fills";
    QTest::newRow("full after a first run") << "full";
    QTest::newRow("read-only after a first run") << "read-only";
}

void tst_BackupEngineDrives::destinationFullOrReadOnly()
{
    QFETCH(QString, disk);
    const QString t = m_dir->path();
    // Filling up, it takes six of the files beside the run's record of its folders (a page), and
    // is full when the manifest comes.
    BackupFixture::SmallDisk small(t + "/disk", disk == "fills" ? 604 * 1024 : 4 * 1024 * 1024);
    if (!small.isMounted())
        QSKIP("this machine does not allow mounting a small file system");
    for (int i = 0; i < 12; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.bin").arg(t).arg(i, 2, 10, QChar('0')),
                                 QByteArray(100 * 1024, char('a' + i))));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/disk"), QDateTime::currentDateTimeUtc());
    const QString machine = machineFolder(t + "/disk");
    const QString copyRoot = machine + "/Latest/Personal Files/src";
    BackupEngine engine;
    QByteArray firstManifest;
    QHash<QString, QByteArray> firstReports;
    if (disk != "fills") {
        QVERIFY(runToEnd(engine, job));
        QCOMPARE(engine.lastReport()->filesCopied, qint64(12));
        firstManifest = TestFiles::read(machine + "/Latest/recovery-manifest.json");
        QVERIFY(BackupManifest::decodeFile(firstManifest));
        firstReports = contentsBelow(machine + "/Reports");
        QCOMPARE(firstReports.size(), 2);
        for (int i = 0; i < 12; ++i)
            QVERIFY(TestFiles::write(QString("%1/src/f%2.bin").arg(t).arg(i, 2, 10, QChar('0')), "changed"));
        if (disk == "read-only") {
            QVERIFY(small.makeReadOnly());
        } else {
            // Every last byte taken by something else.
            QFile filler(t + "/disk/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
    }
    QVERIFY(runToEnd(engine, job));
    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QVERIFY(report.filesSkipped > 0);
    QCOMPARE(report.filesCopied + report.filesSkipped, qint64(12));
    const QString reason = disk == "read-only" ? "Read-only file system" : "No space left on device";
    QCOMPARE(report.errors
                 .filter(QRegularExpression("^Skip f\\d\\d\\.bin: not written to the backup drive: " + reason + "$"))
                 .size(),
             int(report.filesSkipped));
    // A drive that did not take every write holds no whole backup: the run failed, and says why.
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    const QString why = disk == "read-only" ? "The backup drive could not be written: Read-only file system."
                                            : "The backup drive is full.";
    QCOMPARE(BackupOutcome::failureReason(report),
             why + QString(" %1 items could not be backed up.").arg(report.filesSkipped));

    // The manifest and the reports could not be written: the run says so, in the report that is
    // kept and shown as much as in the engine, and whatever stood there before is still whole.
    QCOMPARE(report.manifestPath, QString("Failed"));
    const QStringList recordFailures = report.errors.filter(QRegularExpression("^(Manifest|Report) write failed: "));
    QVERIFY2(recordFailures.size() >= 2, qPrintable(report.errors.join('\n')));
    QVERIFY(recordFailures.first().startsWith("Manifest write failed: "));
    for (const QString &failure : recordFailures.mid(1)) {
        QVERIFY2(failure.startsWith("Report write failed: Cannot write \"" + machine + "/Reports/backup-report-"),
                 qPrintable(failure));
        QVERIFY2(failure.endsWith(reason), qPrintable(failure));
    }
    QCOMPARE(report.errors.mid(report.errors.size() - recordFailures.size()), recordFailures);
    QCOMPARE(engine.progress().errors, report.errors);
    QCOMPARE(TestFiles::read(machine + "/Latest/recovery-manifest.json"), firstManifest);
    QCOMPARE(contentsBelow(machine + "/Reports"), firstReports);
    if (disk == "fills") {
        // What did fit is whole; what did not left nothing behind.
        qint64 files = 0;
        verifyCopy(copyRoot, t + "/src", &files);
        QCOMPARE(files, report.filesCopied);
    } else {
        QCOMPARE(report.filesCopied, qint64(0));
        for (const QString &rel : BackupFixture::filesBelow(copyRoot))
            QCOMPARE(TestFiles::read(copyRoot + rel).size(), 100 * 1024);
    }
    for (const QString &rel : BackupFixture::filesBelow(machine)) {
        QVERIFY2(QFileInfo(machine + rel).size() > 0, qPrintable("empty file left: " + rel));
        QVERIFY2(!rel.endsWith(".tmp"), qPrintable("temporary file left: " + rel));
    }
}

void tst_BackupEngineDrives::aDriveThatFailsPartWay_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("why"); // a pattern
    // Whether the run's own files are refused too. A refusal of a hard link for permission is
    // also how a file system without hard links answers, and a new report file then takes its
    // name another way, which this stand-in drive does not refuse.
    QTest::addColumn<bool>("reportRefused");
    const auto drive = [](const QString &words) { return QRegularExpression::escape(words); };
    QTest::newRow("turns read-only") << EROFS << drive("The backup drive could not be written: Read-only file system.")
                                     << true;
    QTest::newRow("fills up") << ENOSPC << drive("The backup drive is full.") << true;
    QTest::newRow("reports an input/output error")
        << EIO << drive("The backup drive could not be written: Input/output error.") << true;
    QTest::newRow("runs out of quota") << EDQUOT << drive("The backup drive could not be written: Disk quota exceeded.")
                                       << true;
    // A folder of the copy locked (chattr +i), or owned by another user as on a drive formatted
    // for someone else: the drive refused as surely as a full one, but the drive itself works, so
    // the words name the first file refused ("@" its place in the copy) and what to look at.
    const QString refused = "\"(f\\d\\.txt)\" could not be backed up: ";
    QTest::newRow("refuses the operation")
        << EPERM
        << refused
               + "the backup drive does not allow writing at \"@\\1\" \\(Operation not permitted\\)\\. Check "
                 "that place on the drive: it may be locked or belong to another user\\."
        << false;
    QTest::newRow("denies permission")
        << EACCES
        << refused
               + "the backup drive does not allow writing at \"@\\1\" \\(Permission denied\\)\\. Check that "
                 "place on the drive: it may be locked or belong to another user\\."
        << true;
    // A reason no one thought of is a refusal all the same.
    QTest::newRow("gives a reason not foreseen")
        << EBADMSG << refused + "the backup drive refused writing at \"@\\1\": Bad message\\." << true;
}

// The drive takes the first three files and then no more: whatever the run still managed, it is
// no backup, and it says why in the drive's own terms.
void tst_BackupEngineDrives::aDriveThatFailsPartWay()
{
    QFETCH(int, errorNumber);
    QFETCH(bool, reportRefused);
    QFETCH(QString, why);
    const QString t = m_dir->path();
    for (int i = 0; i < 8; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.txt").arg(t).arg(i), QByteArray(100, char('a' + i))));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    // The run's own record of which source each folder holds comes first.
    const FailingDrive drive(t + "/Dest", 1 + 3, errorNumber);
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls calls(drive.calls());
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(ended && engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.filesSkipped, qint64(5));
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    QVERIFY(!BackupOutcome::countsAsBackup(BackupOutcome::of(report)));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files/src/";
    const QString told = BackupOutcome::failureReason(report);
    QVERIFY2(QRegularExpression("^" + why.replace(u'@', QRegularExpression::escape(pf))
                                + " 5 items could not be backed up\\.$")
                 .match(told)
                 .hasMatch(),
             qPrintable(told));
    // The manifest and the report files did not land either, and are named.
    QCOMPARE(report.manifestPath, QString("Failed"));
    const QStringList recordFailures = BackupOutcome::recordFailures(report);
    QVERIFY2(recordFailures.size() >= (reportRefused ? 2 : 1), qPrintable(report.errors.join('\n')));
    QVERIFY(recordFailures.first().startsWith("Manifest write failed: "));
    if (reportRefused)
        QVERIFY(!BackupOutcome::reportsWritten(report));
    // The report keeps what each problem was about, also as it is read back.
    const std::optional<BackupReport> read = BackupReport::fromJson(report.toJson());
    QVERIFY(read);
    QCOMPARE(BackupOutcome::of(*read), BackupOutcome::Kind::failed);
    QCOMPARE(BackupOutcome::failureReason(*read), BackupOutcome::failureReason(report));
}

// A large file is named as the one being copied from the moment its copy starts, not only once
// it is done: a long copy must not look as if nothing were happening.
void tst_BackupEngineDrives::theFileBeingCopiedIsNamedFromItsStart()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/big.bin", QByteArray(4 * 1024 * 1024, 'b')));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    // The copy waits, just before it takes its name (or, written under its name in a folder the
    // run made unseen, before it is closed), until the test has looked.
    QSemaphore looked;
    Platform::FileSystemCalls waiting;
    // The run's record of its folders, written before the copy, goes by at once.
    const QByteArray record = QFile::encodeName(CopyFolderNames::recordName());
    waiting.link = [&looked, record](int fromFd, const char *from, int toFd, const char *to, int flags) {
        if (to != record)
            looked.tryAcquire(1, 20000);
        return ::linkat(fromFd, from, toFd, to, flags);
    };
    waiting.rename = [&looked, record](int fromFd, const char *from, int toFd, const char *to) {
        if (to != record)
            looked.tryAcquire(1, 20000);
        return ::renameat(fromFd, from, toFd, to);
    };
    const QString copy = QFileInfo(t + "/Dest").canonicalFilePath() + "/Sorvane/Test Mac/Latest/Personal Files/";
    waiting.close = [&looked, copy](int fd) {
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)).startsWith(copy))
            looked.tryAcquire(1, 20000);
        return ::close(fd);
    };
    BackupEngine engine;
    bool namedWhileCopying = false;
    {
        ScopedFileSystemCalls calls(waiting);
        engine.startBackup(
            BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
        namedWhileCopying = QTest::qWaitFor([&] { return engine.progress().currentFile == "big.bin"; }, 10000)
                            && engine.progress().filesCopied == 0;
        looked.release(1000);
        QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    }
    QVERIFY(namedWhileCopying);
    QCOMPARE(engine.lastReport()->filesCopied, qint64(1));
}

void tst_BackupEngineDrives::aDiskThatFailsToSyncKeepsTheOldManifestAndReports()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const QString machine = machineFolder(t + "/Dest");
    const QByteArray manifest = TestFiles::read(machine + "/Latest/recovery-manifest.json");
    const QHash<QString, QByteArray> reports = contentsBelow(machine + "/Reports");

    // Every write goes through, but the disk cannot confirm that the data is on it.
    Platform::FileSystemCalls unconfirmed;
    unconfirmed.sync = [](int) {
        errno = EIO;
        return -1;
    };
    bool ended = false;
    {
        ScopedFileSystemCalls calls(unconfirmed);
        ended = runToEnd(engine, job);
    }
    QVERIFY(ended && engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(1));
    QCOMPARE(report.manifestPath, QString("Failed"));
    // Neither report file could be written: the report kept by both programs tells of both.
    const QString second =
        "backup-report-" + report.startedAt.toString("yyyyMMdd-HHmmss")
        + (reports.contains("/backup-report-" + report.startedAt.toString("yyyyMMdd-HHmmss") + ".json") ? "-2" : "");
    QCOMPARE(report.errors, (QStringList{"Manifest write failed: Cannot write \"" + machine
                                             + "/Latest/recovery-manifest.json\": Input/output error",
                                         "Report write failed: Cannot write \"" + machine + "/Reports/" + second
                                             + ".json\": Input/output error",
                                         "Report write failed: Cannot write \"" + machine + "/Reports/" + second
                                             + ".md\": Input/output error"}));
    QCOMPARE(engine.progress().errors, report.errors);
    QCOMPARE(TestFiles::read(machine + "/Latest/recovery-manifest.json"), manifest);
    QCOMPARE(contentsBelow(machine + "/Reports"), reports);
}

void tst_BackupEngineDrives::aDriveThatDoesNotStoreTheCopyFailsTheRun_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("why"); // empty: the run is a backup
    QTest::newRow("an input/output error") << EIO << "The backup drive did not store the copy: Input/output error.";
    QTest::newRow("no room for what it took") << ENOSPC << "The backup drive is full.";
    // A file system without a flush of its own has nothing more to promise.
    QTest::newRow("no flush to offer") << ENOSYS << QString();
}

// The drive took every write into memory and then failed to store them: the run is no backup,
// its report says why, and it is the destination's file system that was flushed.
void tst_BackupEngineDrives::aDriveThatDoesNotStoreTheCopyFailsTheRun()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, why);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/b.txt", "b"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    struct stat destination;
    QVERIFY(::stat(QFile::encodeName(t + "/Dest").constData(), &destination) == 0);
    std::atomic<int> flushed{0};
    std::atomic<bool> flushedTheDestination{false};
    Platform::FileSystemCalls failingWriteBack;
    failingWriteBack.syncFileSystem = [&](int fd) {
        struct stat st;
        ++flushed;
        flushedTheDestination = ::fstat(fd, &st) == 0
                                && Platform::FileIdentity::of(st) == Platform::FileIdentity::of(destination);
        errno = errorNumber;
        return -1;
    };
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls calls(failingWriteBack);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(ended && engine.lastReport());
    QCOMPARE(flushed.load(), 1);
    QVERIFY(flushedTheDestination);
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(2));
    if (why.isEmpty()) {
        QCOMPARE(report.errors, QStringList());
        QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::completed);
        return;
    }
    QCOMPARE(report.errors,
             QStringList{"Flush to the backup drive failed: " + t + "/Dest: " + Platform::errorText(errorNumber)});
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    QCOMPARE(BackupOutcome::failureReason(report), why);
    // The report was written after the flush, and reads back the same way.
    QVERIFY(BackupOutcome::reportsWritten(report));
    const std::optional<BackupReport> read = BackupReport::fromJson(report.toJson());
    QVERIFY(read && BackupOutcome::of(*read) == BackupOutcome::Kind::failed);

    // A drive that stores what it took: the same run is a backup.
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
}

// A real drive that loses what it takes for a while during the copy: the flushes beside the copy
// meet the loss first, and the system tells it once to each open description of the drive. The
// run's own flush at the end must still hear of it, though the drive stored all that came later:
// the run is no backup.
void tst_BackupEngineDrives::aLossSeenByAFlushBesideTheCopyStillFailsTheRun()
{
#if !SORVANE_LINUX_CALLS
    QSKIP("the portable build syncs every file beside the copy, and flushes nothing beside it");
#else
    const QString t = m_dir->path();
    LossyDrive drive(t + "/drive");
    if (!drive.isMounted())
        QSKIP(qPrintable("no drive that loses what it takes: " + drive.whyNot()));
    constexpr int kFiles = 12;
    constexpr int kLostFiles = 7;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.bin").arg(t).arg(i, 2, 10, QChar('0')),
                                 QByteArray(1024 * 1024, char('a' + i))));
    // The files after the first seven wait until a flush beside the copy has met the loss of
    // those seven; the drive then stores again.
    std::mutex mutex;
    std::condition_variable metTheLoss;
    int lossBeside = 0;
    int copies = 0;
    // A file named while a flush fails to store the drive's records is refused the name (EIO),
    // and rightly counts as not copied; here the loss is to be met by the flushes alone, so a
    // naming and a flush never overlap.
    std::mutex turns;
    Platform::FileSystemCalls calls;
    calls.link = [&](int fromFd, const char *from, int toFd, const char *to, int flags) {
        const std::lock_guard turn(turns);
        return ::linkat(fromFd, from, toFd, to, flags);
    };
    calls.flushBeside = [&](int fd) {
        int rc = 0;
        int failure = 0;
        {
            const std::lock_guard turn(turns);
            rc = ::syncfs(fd);
            failure = rc == 0 ? 0 : errno;
        }
        {
            const std::lock_guard lock(mutex);
            if (lossBeside == 0)
                lossBeside = failure;
        }
        metTheLoss.notify_all();
        errno = failure;
        return rc;
    };
    calls.copyRange = [&](int, off_t *, int, off_t *, size_t) {
        std::unique_lock lock(mutex);
        if (++copies == kLostFiles + 1) {
            metTheLoss.wait_for(lock, std::chrono::minutes(1), [&] { return lossBeside != 0; });
            drive.storeFromNowOn();
        }
        errno = EINVAL; // the data through a buffer, asked again for every file
        return ssize_t(-1);
    };
    Platform::forgetCopyRefusals();
    QVERIFY(drive.loseFromNowOn());
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls seams(calls);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(drive.path()),
                                           QDateTime::currentDateTimeUtc()));
    }
    drive.storeFromNowOn();
    QVERIFY(ended && engine.lastReport());
    QVERIFY2(lossBeside == EIO || lossBeside == ENOSPC, qPrintable(Platform::errorText(lossBeside)));
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(kFiles));
    // Written after the loss, and stored: what the flush at the end tells is the earlier loss.
    QVERIFY(report.manifestPath != "Failed");
    QVERIFY2(!report.errors
                  .filter(QRegularExpression(
                      "^Flush to the backup drive failed: " + QRegularExpression::escape(drive.path()) + ": "))
                  .isEmpty(),
             qPrintable(report.errors.join('\n')));
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
#endif
}

void tst_BackupEngineDrives::aDriveGoneAfterTheCheck_data()
{
    // Relative to the destination "Dest": what stands there when the run starts: "folder" (the
    // empty mount folder), "nothing" (the mount folder removed too), "stray copy" (a backup an
    // older version wrote beneath the mount).
    QTest::addColumn<QString>("found");
    // The drive recorded by the last run: "another" file system, "this" one, "none" (a first
    // backup), "another destination" (the folder chosen anew since).
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the mount folder left") << "folder"
                                           << "another" << true;
    QTest::newRow("the mount folder removed") << "nothing"
                                              << "another" << true;
    QTest::newRow("a copy written beneath the mount") << "stray copy"
                                                      << "another" << true;
    QTest::newRow("the drive still there") << "folder"
                                           << "this" << false;
    QTest::newRow("a first backup into a new folder") << "nothing"
                                                      << "none" << false;
    QTest::newRow("the folder chosen anew") << "folder"
                                            << "another destination" << false;
}

// The drive went between the check and the run (while the question waited, or between "Backup
// Now" and "Confirm & Start"): the run looks again before its first write, writes nothing, makes
// no folder in the drive's place, and ends without a report, with the words the check uses.
void tst_BackupEngineDrives::aDriveGoneAfterTheCheck()
{
    QFETCH(QString, found);
    QFETCH(QString, recorded);
    QFETCH(bool, refused);
    const QString t = m_dir->path();
    const QString dest = t + "/Dest";
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    if (found != "nothing")
        QVERIFY(TestFiles::makeDir(dest));
    if (found == "stray copy")
        QVERIFY(TestFiles::write(machineFolder(dest) + "/Latest/Personal Files/src/a.txt", "old"));
    const QHash<QString, QByteArray> before = contentsBelow(dest);
    const std::optional<Platform::FileSystemIdentity> here = Platform::fileSystemOf(t);
    QVERIFY(here);
    BackupJob job({sourceAt(t + "/src")}, destinationAt(dest), QDateTime::currentDateTimeUtc());
    if (recorded != "none") {
        const bool another = recorded != "this";
        job.lastDrive =
            RecordedDrive{DestinationDrive{recorded == "another destination" ? QUuid::createUuid() : job.destination.id,
                                           here->device + (another ? 1 : 0), here->fileSystemId + (another ? 1 : 0)},
                          QUuid::createUuid(), QDateTime::currentDateTimeUtc().addDays(-1)};
    }
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    if (!refused) {
        QVERIFY(engine.lastReport());
        QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
        QCOMPARE(TestFiles::read(machineFolder(dest) + "/Latest/Personal Files/src/a.txt"), QByteArray("a"));
        return;
    }
    QVERIFY(!engine.lastReport());
    QVERIFY(engine.lastError());
    const QString expected =
        found == "nothing"
            ? "The backup drive seems not to be connected: \"" + dest
                  + "\" is not there. Connect the drive, or choose the "
                    "folder again as the destination to back up there."
            : "The backup drive seems not to be connected: \"" + dest
                  + "\" now lies on another drive than the last "
                    "backup, and the last backup is not there. Connect the drive, or choose the folder again as the "
                    "destination to back up there.";
    QCOMPARE(*engine.lastError(), expected);
    QCOMPARE(engine.progress().filesCopied, qint64(0));
    QCOMPARE(QFileInfo::exists(dest), found != "nothing");
    QCOMPARE(contentsBelow(dest), before);
    if (found == "folder")
        QVERIFY(QDir(dest).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void tst_BackupEngineDrives::aShortCopyIsNeverCounted_data()
{
    QTest::addColumn<bool>("grows"); // the large file grows once its copy has begun
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("the kernel's copy stops at the start") << false << QStringList();
    QTest::newRow("the file grows while it is copied")
        << true << QStringList{"Skip big.bin: The file changed size while it was being copied"};
}

// The kernel's copy may stop short, as if the source had ended, and a file may change size while
// it is copied: either way the run counts a file as copied only when its copy is whole.
void tst_BackupEngineDrives::aShortCopyIsNeverCounted()
{
#if !SORVANE_LINUX_CALLS
    QSKIP("the portable build copies through its own buffer from the start");
#else
    QFETCH(bool, grows);
    QFETCH(QStringList, errors);
    const QString t = m_dir->path();
    const QByteArray big(500 * 1024, 'b');
    QVERIFY(TestFiles::write(t + "/src/big.bin", big));
    QVERIFY(TestFiles::write(t + "/src/small.txt", "small"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    Platform::FileSystemCalls calls;
    calls.clone = [](int, int) {
        errno = EOPNOTSUPP;
        return -1;
    };
    calls.copyRange = [&](int in, off_t *inAt, int out, off_t *outAt, size_t size) -> ssize_t {
        struct stat st;
        if (grows && ::fstat(in, &st) == 0 && st.st_size == off_t(big.size()))
            return TestFiles::write(t + "/src/big.bin", big + "more") ? ::copy_file_range(in, inAt, out, outAt, size, 0)
                                                                      : -1;
        return 0;
    };
    Platform::forgetCopyRefusals();
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls seams(calls);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(ended && engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.errors, errors);
    QCOMPARE(report.filesCopied, grows ? qint64(1) : qint64(2));
    QCOMPARE(report.filesSkipped, grows ? qint64(1) : qint64(0));
    const QString copy = machineFolder(t + "/Dest") + "/Latest/Personal Files/src/";
    QCOMPARE(TestFiles::read(copy + "small.txt"), QByteArray("small"));
    QCOMPARE(QFileInfo::exists(copy + "big.bin"), !grows);
    if (!grows)
        QCOMPARE(TestFiles::read(copy + "big.bin"), big);
    QCOMPARE(BackupOutcome::of(report),
             grows ? BackupOutcome::Kind::completedWithWarnings : BackupOutcome::Kind::completed);
#endif
}

QTEST_GUILESS_MAIN(tst_BackupEngineDrives)
#include "tst_BackupEngineDrives.moc"
