#include "BackupEngineTest.h"

using namespace BackupEngineChecks;

namespace {
// The changes a run here may keep waiting for the main thread: a few times fewer than the files
// of a run that must outgrow it, so that a handful of files holds the run back as the engine's
// own limit holds a run of thousands.
constexpr int kSmallQueue = 64;
// Files enough to outgrow that queue several times over.
constexpr int kManyFiles = 300;
}

// A run stopped, destroyed or kept waiting by the main thread: what it still writes, and what it says.
class tst_BackupEngineStops : public BackupEngineTest
{
    Q_OBJECT

private slots:
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void startWhileRunningIsIgnored();
    void cancelWhileIdle();
    void cancelDuringARun_data();
    void cancelDuringARun();
    void cancelAfterTheLastFileLeavesTheRunComplete();
    void itemFailuresAreCountedAndReported();
    void aRunThatCopiesNothingFails_data();
    void aRunThatCopiesNothingFails();
    void aBusyMainThreadLosesNothing();
    void destroyingTheEngineWindsTheRunDown();
};

void tst_BackupEngineStops::startWhileRunningIsIgnored()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob first({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    const BackupJob second({}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QSignalSpy running(&engine, &BackupEngine::isRunningChanged);
    engine.startBackup(first);
    engine.startBackup(second);
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 20000));
    QCOMPARE(running.size(), 2);
    QCOMPARE(engine.lastReport()->jobId, first.id);
    // Once it is over, a new start is taken.
    QVERIFY(runToEnd(engine, second));
    QCOMPARE(engine.lastReport()->jobId, second.id);
}

void tst_BackupEngineStops::cancelWhileIdle()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    engine.cancel();
    QVERIFY(engine.isCancelled());
    QVERIFY(!engine.isRunning());
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY(!engine.isCancelled());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(1));
    QCOMPARE(engine.lastReport()->errors, QStringList());
}

void tst_BackupEngineStops::cancelDuringARun_data()
{
    QTest::addColumn<bool>("afterFirstCopy");
    QTest::newRow("right after the start") << false;
    QTest::newRow("after the first copied file") << true;
}

void tst_BackupEngineStops::cancelDuringARun()
{
    QFETCH(bool, afterFirstCopy);
    const QString t = m_dir->path();
    for (int i = 0; i < kManyFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/big/d%2/f%3.txt").arg(t).arg(i / 100).arg(i), QByteArray::number(i)));
    QVERIFY(TestFiles::write(t + "/later/l.txt", "later source"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    // The run can be no further ahead of the main thread than the queue lets it: still copying
    // when the first copy is heard of.
    engine.setPendingLimitForTesting(kSmallQueue);
    bool runningWhenCancelled = false;
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        if (afterFirstCopy && p.filesCopied == 1 && !engine.isCancelled()) {
            engine.cancel();
            runningWhenCancelled = engine.isRunning() && engine.isCancelled();
        }
    });
    engine.startBackup(BackupJob({sourceAt(t + "/big"), sourceAt(t + "/later")}, destinationAt(t + "/Dest"),
                                 QDateTime::currentDateTimeUtc()));
    if (!afterFirstCopy) {
        engine.cancel();
        runningWhenCancelled = engine.isRunning() && engine.isCancelled();
    }
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    QVERIFY(runningWhenCancelled);
    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QVERIFY(report.filesCopied < kManyFiles + 1);
    if (afterFirstCopy)
        QVERIFY(report.filesCopied >= 1);
    // A stopped run says so, in the report and in its files.
    QCOMPARE(report.errors.value(report.errors.size() - 1), BackupRunner::cancelledText());
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QVERIFY(!QFileInfo::exists(pf + "/later/l.txt"));
    qint64 files = 0;
    verifyCopy(pf + "/big", t + "/big", &files);
    QCOMPARE(files, report.filesCopied); // the file in progress was finished and counted
    QVERIFY(QFileInfo(report.manifestPath).isFile());
    const QString md = machineFolder(t + "/Dest") + "/Reports/backup-report-"
                       + report.startedAt.toUTC().toString("yyyyMMdd-HHmmss") + ".md";
    QVERIFY(TestFiles::read(md).contains("- " + BackupRunner::cancelledText().toUtf8()));
}

// A stop asked for once every file was copied, while the run still had its manifest and
// reports to write: nothing was left out, so the run is complete and must not say otherwise.
void tst_BackupEngineStops::cancelAfterTheLastFileLeavesTheRunComplete()
{
    const QString t = m_dir->path();
    // As many files as changes may wait for the main thread (the estimate is one more): with
    // the main thread held, the run pauses right after announcing its last file, before it
    // looks for a stop once more.
    constexpr int kFiles = kSmallQueue;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2").arg(t).arg(i), "x"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    engine.setPendingLimitForTesting(kSmallQueue);
    engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    // Until the walk has left it, the copy's folder may still have the name it is made under.
    const QString copied = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QVERIFY(waitWithoutEvents([&] { return BackupFixture::filesBelow(copied).size() == kFiles; }));
    engine.cancel();
    // The stop came before the run's end: it has written no report yet (and cannot, held as it is
    // until the main thread takes its changes).
    QVERIFY(QDir(machineFolder(t + "/Dest") + "/Reports").entryList({"*.md"}, QDir::Files).isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));

    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(kFiles));
    QCOMPARE(report.errors, QStringList());
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::completed);
    const QString md = machineFolder(t + "/Dest") + "/Reports/backup-report-"
                       + report.startedAt.toUTC().toString("yyyyMMdd-HHmmss") + ".md";
    QVERIFY(!TestFiles::read(md).contains(BackupRunner::cancelledText().toUtf8()));
}

void tst_BackupEngineStops::itemFailuresAreCountedAndReported()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/sub/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/top.txt", "top"));
    QVERIFY(TestFiles::write(t + "/src/clash/inside.txt", "x"));
    QVERIFY(::mkfifo(QFile::encodeName(t + "/src/pipe").constData(), 0600) == 0);
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    // A file where a folder of the copy belongs, and a folder where a file belongs.
    QVERIFY(TestFiles::write(pf + "/src/sub", "in the way"));
    QVERIFY(TestFiles::write(pf + "/src/top.txt/keep", "in the way"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src"), sourceAt(t + "/missing")}, destinationAt(t + "/Dest"),
                                       QDateTime::currentDateTimeUtc())));
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(1));
    // The missing source is one of the items that are not in the backup, as a folder inside is.
    QCOMPARE(report.filesSkipped, qint64(4));
    QCOMPARE(report.errors.size(), 4);
    QVERIFY(report.errors.contains("Skip pipe: Not a regular file"));
    QVERIFY2(report.errors.contains(QString("Dir error %1/src/sub: Not a directory").arg(pf)),
             qPrintable(report.errors.join('\n')));
    QVERIFY(report.errors.contains("Skip top.txt: not written to the backup drive: Is a directory"));
    QVERIFY(report.errors.contains("Cannot enumerate: " + t + "/missing"));
    QCOMPARE(engine.progress().errors, report.errors);
    QVERIFY(QFileInfo(pf + "/src/top.txt/keep").isFile());
    QVERIFY(BackupFixture::filesBelow(pf).filter(".tmp").isEmpty());
}

void tst_BackupEngineStops::aRunThatCopiesNothingFails_data()
{
    QTest::addColumn<int>("blocked");  // of the three files, how many find a folder where they belong
    QTest::addColumn<bool>("pipe");    // the source also holds a pipe, left out on purpose
    QTest::addColumn<bool>("missing"); // a second source that is not there
    QTest::addColumn<BackupOutcome::Kind>("outcome");
    QTest::addColumn<QString>("reason"); // after the words on the first file refused
    const QString items = " %1 items could not be backed up.";
    QTest::newRow("every copy fails") << 3 << false << false << BackupOutcome::Kind::failed << items.arg(3);
    QTest::newRow("every copy fails, and a pipe") << 3 << true << false << BackupOutcome::Kind::failed << items.arg(3);
    // The copy refused the other two: what got through does not make it a backup.
    QTest::newRow("one file gets through") << 2 << false << false << BackupOutcome::Kind::failed << items.arg(2);
    QTest::newRow("every copy fails, and a folder is missing")
        << 3 << false << true << BackupOutcome::Kind::failed << items.arg(4);
    // Nothing to copy is nothing failed: a pipe is never copied.
    QTest::newRow("only a pipe") << -1 << true << false << BackupOutcome::Kind::completedWithWarnings << QString();
}

// A run that had files to back up and copied none of them is no backup, whatever else it wrote,
// and neither is one whose copy refused a file (a folder standing where the file belongs): its
// report reads as failed, by the rule both programs go by.
void tst_BackupEngineStops::aRunThatCopiesNothingFails()
{
    QFETCH(int, blocked);
    QFETCH(bool, pipe);
    QFETCH(bool, missing);
    QFETCH(BackupOutcome::Kind, outcome);
    QFETCH(QString, reason);
    const QString t = m_dir->path();
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QVERIFY(TestFiles::makeDir(t + "/src"));
    for (int i = 0; i < (blocked < 0 ? 0 : 3); ++i) {
        QVERIFY(TestFiles::write(QString("%1/src/f%2.txt").arg(t).arg(i), "x"));
        // A folder where the copy of the file belongs makes its copy fail, also for root.
        if (i < blocked)
            QVERIFY(TestFiles::write(QString("%1/src/f%2.txt/keep").arg(pf).arg(i), "in the way"));
    }
    if (pipe)
        QVERIFY(::mkfifo(QFile::encodeName(t + "/src/pipe").constData(), 0600) == 0);
    QList<BackupSource> sources{sourceAt(t + "/src")};
    if (missing)
        sources << sourceAt(t + "/gone");
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob(sources, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(BackupOutcome::of(report), outcome);
    QCOMPARE(BackupOutcome::countsAsBackup(outcome), outcome != BackupOutcome::Kind::failed);
    if (outcome == BackupOutcome::Kind::failed) {
        QCOMPARE(report.filesCopied, qint64(3 - blocked));
        // The drive works: the words name the file, where it belongs in the copy and what to do,
        // rather than blame the drive.
        const QRegularExpression refused(
            "^\"(f\\d\\.txt)\" could not be backed up: a folder of an earlier backup is in the way at \""
            + QRegularExpression::escape(pf + "/src/") + "\\1\". Move it aside on the backup drive\\."
            + QRegularExpression::escape(reason) + "$");
        const QString told = BackupOutcome::failureReason(report);
        QVERIFY2(refused.match(told).hasMatch(), qPrintable(told));
        QCOMPARE(BackupOutcome::activityTitle(outcome), QString("Backup failed"));
        QCOMPARE(BackupOutcome::activityDetail(report), told);
    }
}

void tst_BackupEngineStops::aBusyMainThreadLosesNothing()
{
    const QString t = m_dir->path();
    // Enough files that the queued changes outgrow what the run lets wait for the main thread.
    for (int i = 0; i < 3000; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/d%2/f%3").arg(t).arg(i / 200).arg(i), "x"));
    QVERIFY(TestFiles::write(t + "/src/skip.tmp", "x"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    qint64 notices = 0;
    qint64 finishingNotices = 0; // as many as the final flush lasts half seconds, and its end
    bool wasFinishing = false;
    qint64 lastHandled = -1;
    bool inOrder = true;
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        ++notices;
        if (p.finishing || wasFinishing)
            ++finishingNotices;
        wasFinishing = p.finishing;
        const qint64 handled = p.filesCopied + p.filesSkipped;
        inOrder &= handled >= lastHandled;
        lastHandled = handled;
    });
    engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    // The main thread does not look at its events until the run has written its reports, its
    // last step: every change of the run is then waiting for it.
    QVERIFY(waitWithoutEvents(
        [&] { return !QDir(machineFolder(t + "/Dest") + "/Reports").entryList({"*.md"}, QDir::Files).isEmpty(); }));
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    QVERIFY(inOrder);
    QCOMPARE(engine.lastReport()->filesCopied, qint64(3000));
    QCOMPARE(engine.progress().filesCopied, qint64(3000));
    QCOMPARE(engine.progress().filesSkipped, qint64(1));
    // The fresh progress, the estimate, three writes per copied file and one per skipped item;
    // then the final flush, told from its start to its end.
    QCOMPARE(notices - finishingNotices, qint64(1 + 1 + 3 * 3000 + 1));
    QVERIFY(finishingNotices >= 2);
    QVERIFY(!wasFinishing);
}

void tst_BackupEngineStops::destroyingTheEngineWindsTheRunDown()
{
    const QString t = m_dir->path();
    for (int i = 0; i < kManyFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2").arg(t).arg(i), "x"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    {
        BackupEngine engine;
        // Still copying, or held by the full queue, when it goes.
        engine.setPendingLimitForTesting(kSmallQueue);
        engine.startBackup(
            BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
        // Gone while it copies.
        QVERIFY(QTest::qWaitFor([&] { return engine.progress().filesCopied > 0; }, 20000));
    }
    QCoreApplication::processEvents(); // late changes for the gone engine are dropped
    // The run stopped early but still left its manifest and report behind.
    QVERIFY(QFileInfo(machineFolder(t + "/Dest") + "/Latest/recovery-manifest.json").isFile());
    const QStringList reports = QDir(machineFolder(t + "/Dest") + "/Reports").entryList({"*.md"}, QDir::Files);
    QCOMPARE(reports.size(), 1);
    QVERIFY(TestFiles::read(machineFolder(t + "/Dest") + "/Reports/" + reports.first())
                .contains(BackupRunner::cancelledText().toUtf8()));
}

QTEST_GUILESS_MAIN(tst_BackupEngineStops)
#include "tst_BackupEngineStops.moc"
