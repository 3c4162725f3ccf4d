#include "BackupEngineTest.h"

#include <sys/resource.h>

#include <algorithm>

using namespace BackupEngineChecks;

// The copy a run makes: what it copies, where, and what it refuses from the start.
class tst_BackupEngineRuns : public BackupEngineTest
{
    Q_OBJECT

private slots:
    void init() { setUpRun(); }
    void cleanup() { tearDownRun(); }
    void startResetsTheStateInOrder();
    void copiesTheFixtureTree();
    void theRunIsDatedByTheOneClock();
    void secondRunReplacesEveryFile();
    void sourcesWithTheSameNameGetTheirOwnFolders();
    void allSourcesDisabled();
    void destinationInsideASourceIsNotCopiedIntoItself();
    void nestedEmptyAndUnusableSources();
    void machineNameFolder_data();
    void machineNameFolder();
    void foldersThatCannotBeCreatedEndTheRun();
    void theReportHoldsItsTimesAsTheyAreKept();
    void aLongFinalFlushIsToldWhileItLasts();
    void whatIsLeftToWriteNeverGrows();
    void oneFileTheDriveDoesNotStoreFailsTheRun();
    void noFileIsNamedBeforeItsSyncReturned();
    void aLowDescriptorLimitStillCopiesEveryFile();
};

void tst_BackupEngineRuns::startResetsTheStateInOrder()
{
    BackupEngine engine;
    QStringList seen;
    connect(&engine, &BackupEngine::changed, this, [&] { seen << "changed"; });
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool v) { seen << QString("isRunning=%1").arg(v); });
    connect(&engine, &BackupEngine::isCancelledChanged, this,
            [&](bool v) { seen << QString("isCancelled=%1").arg(v); });
    connect(&engine, &BackupEngine::lastErrorChanged, this,
            [&](const auto &v) { seen << QString("lastError=%1").arg(v.has_value()); });
    connect(&engine, &BackupEngine::progressChanged, this,
            [&](const BackupProgress &p) { seen << QString("progress=%1").arg(p.filesCopied); });
    connect(&engine, &BackupEngine::lastReportChanged, this,
            [&](const auto &v) { seen << QString("lastReport=%1").arg(v.has_value()); });

    engine.cancel();
    seen.clear();
    QVERIFY(TestFiles::makeDir(m_dir->path() + "/Dest"));
    engine.startBackup(BackupJob({}, destinationAt(m_dir->path() + "/Dest"), QDateTime::currentDateTimeUtc()));
    // Five writes before the run does anything, each announced first.
    QCOMPARE(seen, (QStringList{"changed", "isRunning=1", "changed", "isCancelled=0", "changed", "lastError=0",
                                "changed", "progress=0", "changed", "lastReport=0"}));
    QVERIFY(engine.isRunning());
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 20000));
    QCOMPARE(seen.mid(seen.size() - 4), (QStringList{"changed", "lastReport=1", "changed", "isRunning=0"}));
}

void tst_BackupEngineRuns::copiesTheFixtureTree()
{
    const PermissionsEnforced permissions; // the run meets the unreadable folder, also as root
    const BackupFixture::Tree tree = BackupFixture::make(m_dir->path() + "/Home");
    QVERIFY(!tree.root.isEmpty());
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupJob job({sourceAt(tree.root)}, destinationAt(dest), QDateTime::currentDateTimeUtc().addDays(-1));

    BackupEngine engine;
    QList<bool> runningValues;
    bool reportSeenWithLastFalse = false;
    qint64 lastCopiedSeen = 0;
    bool countsOnlyGrow = true;
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool running) {
        runningValues << running;
        if (!running)
            reportSeenWithLastFalse = engine.lastReport().has_value();
    });
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        countsOnlyGrow &= p.filesCopied >= lastCopiedSeen;
        lastCopiedSeen = p.filesCopied;
    });
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(runToEnd(engine, job));
    BackupFixture::unlock(tree);

    QCOMPARE(runningValues, (QList<bool>{true, false}));
    QVERIFY(reportSeenWithLastFalse);
    QVERIFY(countsOnlyGrow);
    QVERIFY(!engine.lastError());
    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    const QString latest = machineFolder(dest) + "/Latest";
    const QString copyRoot = latest + "/Personal Files/Documents";

    QStringList unreachable;
    for (const QString &rel : tree.unreachable)
        unreachable << "Cannot enumerate: " + tree.root + rel;
    QCOMPARE(report.errors, unreachable);
    QCOMPARE(report.filesCopied, qint64(tree.copied.size()));
    QCOMPARE(report.filesSkipped, qint64(tree.skippedItems));
    QCOMPARE(report.bytesCopied, tree.copiedBytes);
    // The estimate counts what the copy counts, so the progress ends at exactly all of it.
    QCOMPARE(engine.progress().totalFilesEstimate, report.filesCopied + report.filesSkipped);
    QCOMPARE(engine.progress().filesCopied, report.filesCopied);
    QVERIFY(!engine.progress().currentFile.isEmpty());
    QCOMPARE(report.jobId, job.id);
    QVERIFY(report.startedAt >= before); // the run's own start, not the job's
    QVERIFY(report.completedAt >= report.startedAt);
    QCOMPARE(report.sourcePaths, QStringList{tree.root});
    QCOMPARE(report.destinationPath, dest);
    QCOMPARE(report.personalFilesPath, latest + "/Personal Files");
    QCOMPARE(report.manifestPath, latest + "/recovery-manifest.json");

    qint64 files = 0;
    verifyCopy(copyRoot, tree.root, &files);
    QCOMPARE(files, report.filesCopied);
    QStringList expected = tree.copied;
    expected.sort();
    QCOMPARE(BackupFixture::filesBelow(copyRoot), expected);
    for (const QString &rel : tree.neverCopied)
        QVERIFY2(!QFileInfo::exists(copyRoot + rel) && !QFileInfo(copyRoot + rel).isSymLink(), qPrintable(rel));

    const auto manifest = BackupManifest::decodeFile(TestFiles::read(report.manifestPath));
    QVERIFY(manifest);
    QCOMPARE(manifest->backupDate, QDateTime::fromSecsSinceEpoch(job.startedAt.toSecsSinceEpoch(), Qt::UTC));
    QCOMPARE(manifest->deviceName, QString("Test Mac"));
    const QStringList reports = QDir(machineFolder(dest) + "/Reports").entryList(QDir::Files);
    const QString stamp = report.startedAt.toUTC().toString("yyyyMMdd-HHmmss");
    QCOMPARE(reports, (QStringList{"backup-report-" + stamp + ".json", "backup-report-" + stamp + ".md"}));
}

// What the screens say of a run ("Last backup: 2 hours ago") can then be checked on a fixed day.
void tst_BackupEngineRuns::theRunIsDatedByTheOneClock()
{
    const QDateTime when(QDate(2026, 7, 1), QTime(12, 34, 56), Qt::UTC);
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    BackupEngine engine;
    {
        const FixedClock clock(when);
        QVERIFY(runToEnd(engine, BackupJob({}, destinationAt(dest), when)));
    }
    QVERIFY(engine.lastReport());
    QCOMPARE(engine.lastReport()->startedAt, when);
    QCOMPARE(engine.lastReport()->completedAt, when);
}

void tst_BackupEngineRuns::secondRunReplacesEveryFile()
{
    const QString src = m_dir->path() + "/Work";
    QVERIFY(TestFiles::write(src + "/a.txt", "first version, longer"));
    QVERIFY(TestFiles::write(src + "/sub/b.txt", "b"));
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupJob job({sourceAt(src)}, destinationAt(dest), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const BackupReport first = *engine.lastReport();
    QVERIFY(TestFiles::write(src + "/a.txt", "second"));
    QVERIFY(QFile::remove(src + "/sub/b.txt"));
    QVERIFY(runToEnd(engine, job));
    const BackupReport second = *engine.lastReport();
    QCOMPARE(first.filesCopied, qint64(2));
    QCOMPARE(second.filesCopied, qint64(1));
    const QString copyRoot = machineFolder(dest) + "/Latest/Personal Files/Work";
    QCOMPARE(TestFiles::read(copyRoot + "/a.txt"), QByteArray("second"));
    // Nothing is ever deleted from the copy.
    QCOMPARE(TestFiles::read(copyRoot + "/sub/b.txt"), QByteArray("b"));
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/a.txt", "/sub/b.txt"}));
}

void tst_BackupEngineRuns::sourcesWithTheSameNameGetTheirOwnFolders()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/one/Docs/same.txt", "from one"));
    QVERIFY(TestFiles::write(t + "/two/Docs/same.txt", "from two"));
    QVERIFY(TestFiles::write(t + "/three/Docs/same.txt", "from three (disabled)"));
    QVERIFY(TestFiles::write(t + "/four/Docs/same.txt", "from four"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob job({sourceAt(t + "/one/Docs"), sourceAt(t + "/two/Docs/"), sourceAt(t + "/three/Docs", false),
                         sourceAt(t + "/four/Docs")},
                        destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QCOMPARE(TestFiles::read(pf + "/Docs/same.txt"), QByteArray("from one"));
    QCOMPARE(TestFiles::read(pf + "/Docs 2/same.txt"), QByteArray("from two"));
    QCOMPARE(TestFiles::read(pf + "/Docs 3/same.txt"), QByteArray("from four"));
    QCOMPARE(QDir(pf).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    QCOMPARE(engine.lastReport()->filesCopied, qint64(3));
    QCOMPARE(engine.lastReport()->sourcePaths,
             (QStringList{t + "/one/Docs", t + "/two/Docs", t + "/three/Docs", t + "/four/Docs"}));
    QCOMPARE(CopyFolderNames::plainNames({sourceAt("/a/X"), sourceAt("/b/X 2"), sourceAt("/c/X")}),
             (QStringList{"X", "X 2", "X 3"}));
}

void tst_BackupEngineRuns::allSourcesDisabled()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Off/a.txt", "a"));
    // (The destination does not exist yet: the run makes it with its own folders.)
    const BackupJob job({sourceAt(t + "/Off", false)}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    QVERIFY(engine.lastReport());
    QCOMPARE(engine.progress().totalFilesEstimate, qint64(0));
    QCOMPARE(engine.lastReport()->filesCopied, qint64(0));
    QCOMPARE(engine.lastReport()->sourcePaths, QStringList{t + "/Off"});
    QVERIFY(QFileInfo(machineFolder(t + "/Dest") + "/Latest/recovery-manifest.json").isFile());
    QCOMPARE(QDir(machineFolder(t + "/Dest") + "/Reports").entryList(QDir::Files).size(), 2);
    QVERIFY(!QFileInfo::exists(machineFolder(t + "/Dest") + "/Latest/Personal Files/Off"));
}

void tst_BackupEngineRuns::destinationInsideASourceIsNotCopiedIntoItself()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/Backups/notes.txt", "kept"));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/src/Backups"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    QVERIFY(runToEnd(engine, job)); // the second run finds the first one's copy inside the source
    const QString copyRoot = machineFolder(t + "/src/Backups") + "/Latest/Personal Files/src";
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/Backups/notes.txt", "/a.txt"}));
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
}

void tst_BackupEngineRuns::nestedEmptyAndUnusableSources()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Outer/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Outer/Inner/b.txt", "bb"));
    QVERIFY(TestFiles::makeDir(t + "/Empty"));
    QVERIFY(TestFiles::write(t + "/Skips/image.dmg", "skipped"));
    QVERIFY(::mkfifo(QFile::encodeName(t + "/Skips/pipe").constData(), 0600) == 0);
    QVERIFY(TestFiles::write(t + "/Blocked/c.txt", "c"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files";
    QVERIFY(TestFiles::write(pf + "/Blocked", "a file where the source's folder belongs"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/Outer"), sourceAt(t + "/Outer/Inner"), sourceAt(t + "/Empty"),
                                        sourceAt(t + "/Skips"), sourceAt(t + "/Blocked")},
                                       destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const BackupReport report = *engine.lastReport();
    // A source inside another one is copied twice: once within the outer copy, once on its own.
    QCOMPARE(BackupFixture::filesBelow(pf + "/Outer"), (QStringList{"/Inner/b.txt", "/a.txt"}));
    QCOMPARE(BackupFixture::filesBelow(pf + "/Inner"), QStringList{"/b.txt"});
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.bytesCopied, qint64(5));
    // A source with nothing to copy still leaves its (empty) folder.
    QVERIFY(QFileInfo(pf + "/Empty").isDir());
    QVERIFY(QDir(pf + "/Empty").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QFileInfo(pf + "/Skips").isDir());
    // The skipped disk image, the failed pipe and the source whose folder cannot be made (one
    // item, as a missing source is) leave the last copied name standing.
    QCOMPARE(report.filesSkipped, qint64(3));
    QCOMPARE(engine.progress().currentFile, QString("b.txt"));
    // A source whose folder cannot be made is reported as one item, nothing of it counted.
    QCOMPARE(report.errors,
             (QStringList{"Skip pipe: Not a regular file", "Cannot create " + pf + "/Blocked: Not a directory"}));
}

void tst_BackupEngineRuns::machineNameFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("punctuation dropped") << "Jane's MacBook (2).local #1"
                                         << "Janes MacBook 2local 1";
    QTest::newRow("letters of any script stay") << "Café-Rechner_Ö 1"
                                                << "Café-Rechner_Ö 1";
    QTest::newRow("emoji dropped") << "Box 🚀"
                                   << "Box ";
    QTest::newRow("no name: MyMac") << ""
                                    << "MyMac";
    // A name with nothing left once made safe takes the same fallback: every run has its one
    // machine folder, never "Latest" and "Reports" straight inside "Sorvane".
    QTest::newRow("nothing left: MyMac") << "'!🚀."
                                         << "MyMac";
    QTest::newRow("two dots: MyMac") << ".."
                                     << "MyMac";
    QTest::newRow("a slash: MyMac") << "/"
                                    << "MyMac";
    QTest::newRow("only blanks: MyMac") << "   "
                                        << "MyMac";
    // A file name holds at most 255 bytes: a longer name is cut there, at the end of a letter.
    const QString han(100, QChar(0x6F22)); // three bytes each
    QTest::newRow("100 letters of three bytes: the first 85") << han << han.left(85);
    QTest::newRow("one byte, then letters of three: 84 of them") << "a" + han << "a" + han.left(84);
    const QString wide = QString::fromUcs4(std::u32string(70, U'\U00020000').c_str()); // four bytes each
    QTest::newRow("letters of four bytes: never half of one") << wide << wide.left(63 * 2);
    QTest::newRow("255 bytes stay whole") << QString(255, 'x') << QString(255, 'x');
}

void tst_BackupEngineRuns::machineNameFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    Platform::setMachineNameOverride(name);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const QString base = t + "/Dest/Sorvane/" + folder;
    QVERIFY2(QFileInfo(base + "/Latest/recovery-manifest.json").isFile(), qPrintable(base));
    QVERIFY(QFileInfo(base + "/Reports").isDir());
    QCOMPARE(QDir(t + "/Dest/Sorvane").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{folder});
}

void tst_BackupEngineRuns::foldersThatCannotBeCreatedEndTheRun()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Dest/Sorvane", "a file where the folder belongs"));
    BackupEngine engine;
    QStringList order;
    connect(&engine, &BackupEngine::lastErrorChanged, this, [&](const auto &e) {
        if (e)
            order << "error";
    });
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool r) {
        if (!r)
            order << "stopped";
    });
    QVERIFY(runToEnd(engine,
                     BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QCOMPARE(order, (QStringList{"error", "stopped"}));
    QVERIFY(engine.lastError());
    QVERIFY(engine.lastError()->startsWith("Could not create backup folders: "));
    QVERIFY(engine.lastError()->size() > QString("Could not create backup folders: ").size());
    QVERIFY(!engine.lastReport());
    QCOMPARE(engine.progress().totalFilesEstimate, qint64(0));
    QCOMPARE(engine.progress().errors, QStringList());
}

// The times are kept to the second: the report a run hands the window holds them as the stored
// one does, so that the window and the tool show one duration of one run.
void tst_BackupEngineRuns::theReportHoldsItsTimesAsTheyAreKept()
{
    const QDateTime from(QDate(2026, 7, 1), QTime(12, 34, 56, 900), Qt::UTC);
    std::atomic<int> asked = 0;
    // Each reading 0.7 s later than the last: no two fall on whole seconds alike.
    Platform::Clock::setNow([&] { return from.addMSecs(700LL * asked++); });
    const auto realClock = qScopeGuard([] { Platform::Clock::setNow({}); });
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({}, destinationAt(dest), from)));
    QVERIFY(engine.lastReport());
    const BackupReport &report = *engine.lastReport();
    const std::optional<BackupReport> kept = BackupReport::fromJson(report.toJson());
    QVERIFY(kept);
    QCOMPARE(report.startedAt, kept->startedAt);
    QCOMPARE(report.completedAt, kept->completedAt);
    QCOMPARE(report.durationSeconds(), kept->durationSeconds());
    QCOMPARE(report.startedAt.time().msec(), 0);
}

// Every file copied, the drive still storing what it took: the progress says so while it lasts,
// and the run is over only once the drive is done.
void tst_BackupEngineRuns::aLongFinalFlushIsToldWhileItLasts()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    QSemaphore seen;
    Platform::FileSystemCalls slowDrive;
    slowDrive.syncFileSystem = [&seen](int fd) {
        seen.tryAcquire(1, 20000);
        return ::fsync(fd);
    };
    BackupEngine engine;
    bool told = false;
    bool stillRunning = false;
    QString line;
    {
        ScopedFileSystemCalls calls(slowDrive);
        engine.startBackup(
            BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
        told = QTest::qWaitFor([&] { return engine.progress().finishing; }, 20000);
        stillRunning = engine.isRunning() && !engine.lastReport();
        line = engine.progress().finishingText();
        seen.release();
        QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    }
    QVERIFY(told);
    QVERIFY(stillRunning);
    QVERIFY2(line.startsWith(QString("Finishing\u2026")), qPrintable(line));
    QVERIFY(!engine.progress().finishing);
    QVERIFY(engine.lastReport());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(1));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
}

// While the run waits for its drive, other programs' writes grow the system's figure of what it
// has yet to store: what is told as left of the run's own must not grow, or it looks undone.
void tst_BackupEngineRuns::whatIsLeftToWriteNeverGrows()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/big.bin", QByteArray(4 * 1000 * 1000, 'x')));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    QSemaphore drained;
    std::atomic<qint64> pending = 1000 * 1000;
    Platform::FileSystemCalls busySystem;
    busySystem.syncFileSystem = [&drained](int fd) {
        drained.tryAcquire(1, 20000);
        return ::fsync(fd);
    };
    busySystem.notYetStored = [&pending] { return pending.fetch_add(1000 * 1000); }; // past the run's 4 MB
    BackupEngine engine;
    QList<qint64> told;
    connect(&engine, &BackupEngine::progressChanged, this, [&told](const BackupProgress &p) {
        if (p.finishing)
            told << p.bytesLeftToWrite;
    });
    {
        ScopedFileSystemCalls calls(busySystem);
        engine.startBackup(
            BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
        QVERIFY(QTest::qWaitFor([&] { return told.size() >= 4; }, 20000));
        drained.release();
        QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    }
    QVERIFY(told.first() >= 0 && told.first() <= 1000 * 1000);
    for (qsizetype i = 1; i < told.size(); ++i)
        QVERIFY2(told.at(i) <= told.at(i - 1), qPrintable(QString("%1 after %2").arg(told.at(i)).arg(told.at(i - 1))));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
}

// One file among many that the drive took into memory and did not store: the run is no backup.
// Where the whole file system is flushed at the end, that flush tells of it; elsewhere the file's
// own sync does, the file keeps no name, and every other file is copied whole.
void tst_BackupEngineRuns::oneFileTheDriveDoesNotStoreFailsTheRun()
{
    const QString t = m_dir->path();
    constexpr int kFiles = 40;
    constexpr int kLost = 17;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.txt").arg(t).arg(i, 2, 10, QChar('0')),
                                 QByteArray(100 + i, char('a' + i % 26))));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    // The lost file is told by its size: its copy has no name yet when it is synced.
    const auto isTheLostFile = [](int fd) {
        struct stat st;
        return ::fstat(fd, &st) == 0 && st.st_size == 100 + kLost;
    };
    std::atomic<int> fileSyncs{0};
    Platform::FileSystemCalls failing;
    failing.syncCopy = [&](int fd) {
        ++fileSyncs;
        if (isTheLostFile(fd)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    failing.syncFileSystem = [](int fd) {
#if SORVANE_LINUX_CALLS
        Q_UNUSED(fd);
        errno = EIO;
        return -1;
#else
        return ::fsync(fd);
#endif
    };
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls calls(failing);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(ended && engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    const QString copy = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    qint64 files = 0;
    verifyCopy(copy, t + "/src", &files);
#if SORVANE_LINUX_CALLS
    QCOMPARE(fileSyncs.load(), 0); // one flush for the whole run
    QCOMPARE(report.filesCopied, qint64(kFiles));
    QCOMPARE(report.errors, QStringList{"Flush to the backup drive failed: " + t + "/Dest: Input/output error"});
    QCOMPARE(BackupOutcome::failureReason(report),
             QString("The backup drive did not store the copy: Input/output error."));
#else
    QCOMPARE(fileSyncs.load(), kFiles);
    QCOMPARE(report.filesCopied, qint64(kFiles - 1));
    QCOMPARE(report.filesSkipped, qint64(1));
    QCOMPARE(files, qint64(kFiles - 1));
    QVERIFY(!QFileInfo::exists(copy + QString("/f%1.txt").arg(kLost)));
    QCOMPARE(report.errors,
             QStringList{QString("Skip f%1.txt: not written to the backup drive: Input/output error").arg(kLost)});
    QVERIFY(
        BackupOutcome::failureReason(report).startsWith("The backup drive could not be written: Input/output error."));
#endif
    QCOMPARE(engine.progress().errors, report.errors);
}

// Where no flush of the whole file system follows, a file takes its name only once its own sync
// has returned, so that a power cut never leaves a torn file under a real name; the syncs go on
// beside the copy, and what the run tells comes in the copy's order all the same.
void tst_BackupEngineRuns::noFileIsNamedBeforeItsSyncReturned()
{
#if SORVANE_LINUX_CALLS
    QSKIP("Files take their names at once here: the run's end flushes the whole file system and hears of every loss.");
#endif
    const QString t = m_dir->path();
    constexpr int kFiles = 300; // more than are ever on their way at once
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/d%2/f%3.txt").arg(t).arg(i / 50).arg(i, 3, 10, QChar('0')),
                                 QByteArray(10 + i, char('a' + i % 26))));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    std::mutex mutex;
    std::set<Platform::FileIdentity> synced;
    std::atomic<int> namedUnsynced{0};
    std::atomic<int> named{0};
    Platform::FileSystemCalls watching;
    watching.syncCopy = [&](int fd) {
        const int rc = ::fsync(fd);
        struct stat st;
        if (rc == 0 && ::fstat(fd, &st) == 0) {
            std::lock_guard lock(mutex);
            synced.insert(Platform::FileIdentity::of(st));
        }
        return rc;
    };
    watching.rename = [&](int fromFd, const char *from, int toFd, const char *to) {
        struct stat st;
        if (QByteArray(to).startsWith('f') && ::fstatat(fromFd, from, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            ++named;
            std::lock_guard lock(mutex);
            if (!synced.count(Platform::FileIdentity::of(st)))
                ++namedUnsynced;
        }
        return ::renameat(fromFd, from, toFd, to);
    };
    BackupEngine engine;
    QStringList told;
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        if (told.isEmpty() || told.last() != p.currentFile)
            told << p.currentFile;
    });
    bool ended = false;
    {
        ScopedFileSystemCalls calls(watching);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                           QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(ended && engine.lastReport());
    QCOMPARE(named.load(), kFiles);
    QCOMPARE(namedUnsynced.load(), 0);
    QCOMPARE(engine.lastReport()->filesCopied, qint64(kFiles));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
    verifyCopy(machineFolder(t + "/Dest") + "/Latest/Personal Files/src", t + "/src");
    // Told in the order the copy walked the source, whichever file's sync returned first.
    told.removeAll(QString());
    QStringList walked;
    Platform::DeepEnumerator walk(t + "/src");
    while (walk.next()) {
        if (!walk.isDirectoryFollowingLinks())
            walked << walk.name();
    }
    QCOMPARE(told, walked);
}

void tst_BackupEngineRuns::aLowDescriptorLimitStillCopiesEveryFile()
{
#if SORVANE_LINUX_CALLS
    QSKIP("No file waits for its sync here.");
#endif
    // A Mac lets a program open 256 descriptors unless it asks for more; files waiting for
    // their syncs must leave the copy its own, whatever the limit.
    const QString t = m_dir->path();
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/d%2/f%3.txt").arg(t).arg(i / 50).arg(i, 3, 10, QChar('0')),
                                 QByteArray(10 + i, 'x')));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    struct rlimit before;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 96);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    BackupEngine engine;
    const bool ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                                  QDateTime::currentDateTimeUtc()));
    ::setrlimit(RLIMIT_NOFILE, &before);
    QVERIFY(ended && engine.lastReport());
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(kFiles));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
}

QTEST_GUILESS_MAIN(tst_BackupEngineRuns)
#include "tst_BackupEngineRuns.moc"
