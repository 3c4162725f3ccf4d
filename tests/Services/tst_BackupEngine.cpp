#include "BackupFixture.h"
#include "DeepTree.h"
#include "FailingDrive.h"
#include "FixtureTree.h"
#include "FixedClock.h"
#include "PermissionsEnforced.h"
#include "ScopedFileSystemCalls.h"
#include "SharedFolderHold.h"
#include "Models/BackupManifest.h"
#include "Models/BackupOutcome.h"
#include "Platform/DeepEnumerator.h"
#include "Platform/DiskSpace.h"
#include "Platform/LinuxCalls.h"
#include "Platform/MachineInfo.h"
#include "Platform/SystemError.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace {

QString machineFolder(const QString &destination) { return destination + "/Sorvane/Test Mac"; }

// Blocks the main thread, its events untouched, until the condition holds (a minute at most).
template<typename Condition>
bool waitWithoutEvents(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.hasExpired(60000))
            return false;
        QThread::msleep(2);
    }
    return true;
}

bool runToEnd(BackupEngine &engine, const BackupJob &job)
{
    engine.startBackup(job);
    return QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000);
}

QByteArray linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

// Every file below folder (through no link) with its content.
QHash<QString, QByteArray> contentsBelow(const QString &folder)
{
    QHash<QString, QByteArray> contents;
    for (const QString &rel : BackupFixture::filesBelow(folder))
        contents.insert(rel, QFileInfo(folder + rel).isSymLink() ? "link to " + linkText(folder + rel)
                                                                  : TestFiles::read(folder + rel));
    return contents;
}

// Every regular file or link below folder other than the run's own files must equal its source.
void verifyCopy(const QString &copyRoot, const QString &sourceRoot, qint64 *files = nullptr)
{
    const QStringList copied = BackupFixture::filesBelow(copyRoot);
    if (files)
        *files = copied.size();
    for (const QString &rel : copied) {
        QVERIFY2(!rel.endsWith(".tmp"), qPrintable("temporary file left: " + rel));
        const QFileInfo copy(copyRoot + rel);
        const QFileInfo original(sourceRoot + rel);
        if (original.isSymLink()) {
            QVERIFY2(copy.isSymLink(), qPrintable(rel));
            QCOMPARE(linkText(copyRoot + rel), linkText(sourceRoot + rel));
        } else {
            QVERIFY2(TestFiles::read(copyRoot + rel) == TestFiles::read(sourceRoot + rel), qPrintable(rel));
            QCOMPARE(copy.lastModified(), original.lastModified());
            QCOMPARE(copy.permissions(), original.permissions());
        }
    }
}

}

Q_DECLARE_METATYPE(BackupOutcome::Kind)

class tst_BackupEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startResetsTheStateInOrder();
    void copiesTheFixtureTree();
    void theRunIsDatedByTheOneClock();
    void theReportHoldsItsTimesAsTheyAreKept();
    void secondRunReplacesEveryFile();
    void sourcesWithTheSameNameGetTheirOwnFolders();
    void allSourcesDisabled();
    void destinationInsideASourceIsNotCopiedIntoItself();
    void nestedEmptyAndUnusableSources();
    void machineNameFolder_data();
    void machineNameFolder();
    void foldersThatCannotBeCreatedEndTheRun();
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
    void destinationFullOrReadOnly_data();
    void destinationFullOrReadOnly();
    void aDriveThatFailsPartWay_data();
    void aDriveThatFailsPartWay();
    void theFileBeingCopiedIsNamedFromItsStart();
    void aDiskThatFailsToSyncKeepsTheOldManifestAndReports();
    void aDriveThatDoesNotStoreTheCopyFailsTheRun_data();
    void aDriveThatDoesNotStoreTheCopyFailsTheRun();
    void aLongFinalFlushIsToldWhileItLasts();
    void oneFileTheDriveDoesNotStoreFailsTheRun();
    void noFileIsNamedBeforeItsSyncReturned();
    void aDriveGoneAfterTheCheck_data();
    void aDriveGoneAfterTheCheck();
    void linksInTheBackupAreNeverFollowed_data();
    void linksInTheBackupAreNeverFollowed();
    void aSourceLinkThatBecameAFolder();
    void aDestinationThatIsALinkIsFollowed();
    void unreachableSourceItems_data();
    void unreachableSourceItems();
    void sparseFilesStaySparse();
    void namesWithLineBreaksAreCopiedAsTheyAre_data();
    void namesWithLineBreaksAreCopiedAsTheyAre();
    void namesThatAreNotUtf8AreCopiedByteForByte();
    void leftoversOfKilledCopiesAreRemoved_data();
    void leftoversOfKilledCopiesAreRemoved();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_BackupEngine::init()
{
    m_home.reset(new TestHome);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    Platform::setMachineNameOverride(QStringLiteral("Test Mac"));
}

void tst_BackupEngine::cleanup()
{
    Platform::setMachineNameOverride(std::nullopt);
    DeepTree::remove(m_dir->path()); // reaches below the path limit, and into locked folders
    m_dir.reset();
    m_home.reset();
}

void tst_BackupEngine::startResetsTheStateInOrder()
{
    BackupEngine engine;
    QStringList seen;
    connect(&engine, &BackupEngine::changed, this, [&] { seen << "changed"; });
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool v) { seen << QString("isRunning=%1").arg(v); });
    connect(&engine, &BackupEngine::isCancelledChanged, this, [&](bool v) { seen << QString("isCancelled=%1").arg(v); });
    connect(&engine, &BackupEngine::lastErrorChanged, this, [&](const auto &v) { seen << QString("lastError=%1").arg(v.has_value()); });
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        seen << QString("progress=%1").arg(p.filesCopied);
    });
    connect(&engine, &BackupEngine::lastReportChanged, this, [&](const auto &v) { seen << QString("lastReport=%1").arg(v.has_value()); });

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

void tst_BackupEngine::copiesTheFixtureTree()
{
    const PermissionsEnforced permissions; // the run meets the unreadable folder, also as root
    const BackupFixture::Tree tree = BackupFixture::make(m_dir->path() + "/Home");
    QVERIFY(!tree.root.isEmpty());
    const QString dest = m_dir->path() + "/Dest";
    QVERIFY(TestFiles::makeDir(dest));
    const BackupJob job({sourceAt(tree.root)}, destinationAt(dest),
                        QDateTime::currentDateTimeUtc().addDays(-1));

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
void tst_BackupEngine::theRunIsDatedByTheOneClock()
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

// The times are kept to the second: the report a run hands the window holds them as the stored
// one does, so that the window and the tool show one duration of one run.
void tst_BackupEngine::theReportHoldsItsTimesAsTheyAreKept()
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

void tst_BackupEngine::secondRunReplacesEveryFile()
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

void tst_BackupEngine::sourcesWithTheSameNameGetTheirOwnFolders()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/one/Docs/same.txt", "from one"));
    QVERIFY(TestFiles::write(t + "/two/Docs/same.txt", "from two"));
    QVERIFY(TestFiles::write(t + "/three/Docs/same.txt", "from three (disabled)"));
    QVERIFY(TestFiles::write(t + "/four/Docs/same.txt", "from four"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob job({sourceAt(t + "/one/Docs"), sourceAt(t + "/two/Docs/"),
                         sourceAt(t + "/three/Docs", false), sourceAt(t + "/four/Docs")},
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
    QCOMPARE(BackupRunner::targetFolderNames({sourceAt("/a/X"), sourceAt("/b/X 2"),
                                              sourceAt("/c/X")}),
             (QStringList{"X", "X 2", "X 3"}));
}

void tst_BackupEngine::allSourcesDisabled()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Off/a.txt", "a"));
    // (The destination does not exist yet: the run makes it with its own folders.)
    const BackupJob job({sourceAt(t + "/Off", false)}, destinationAt(t + "/Dest"),
                        QDateTime::currentDateTimeUtc());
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

void tst_BackupEngine::destinationInsideASourceIsNotCopiedIntoItself()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/Backups/notes.txt", "kept"));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/src/Backups"),
                        QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    QVERIFY(runToEnd(engine, job)); // the second run finds the first one's copy inside the source
    const QString copyRoot = machineFolder(t + "/src/Backups") + "/Latest/Personal Files/src";
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/Backups/notes.txt", "/a.txt"}));
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
}

void tst_BackupEngine::nestedEmptyAndUnusableSources()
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
    QCOMPARE(report.errors, (QStringList{"Skip pipe: Not a regular file",
                                         "Cannot create " + pf + "/Blocked: Not a directory"}));
}

void tst_BackupEngine::machineNameFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("punctuation dropped") << "Jane's MacBook (2).local #1" << "Janes MacBook 2local 1";
    QTest::newRow("letters of any script stay") << "Café-Rechner_Ö 1" << "Café-Rechner_Ö 1";
    QTest::newRow("emoji dropped") << "Box 🚀" << "Box ";
    QTest::newRow("no name: MyMac") << "" << "MyMac";
    // A name with nothing left once made safe takes the same fallback: every run has its one
    // machine folder, never "Latest" and "Reports" straight inside "Sorvane".
    QTest::newRow("nothing left: MyMac") << "'!🚀." << "MyMac";
    QTest::newRow("two dots: MyMac") << ".." << "MyMac";
    QTest::newRow("a slash: MyMac") << "/" << "MyMac";
    QTest::newRow("only blanks: MyMac") << "   " << "MyMac";
    // A file name holds at most 255 bytes: a longer name is cut there, at the end of a letter.
    const QString han(100, QChar(0x6F22)); // three bytes each
    QTest::newRow("100 letters of three bytes: the first 85") << han << han.left(85);
    QTest::newRow("one byte, then letters of three: 84 of them") << "a" + han << "a" + han.left(84);
    const QString wide = QString::fromUcs4(std::u32string(70, U'\U00020000').c_str()); // four bytes each
    QTest::newRow("letters of four bytes: never half of one") << wide << wide.left(63 * 2);
    QTest::newRow("255 bytes stay whole") << QString(255, 'x') << QString(255, 'x');
}

void tst_BackupEngine::machineNameFolder()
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

void tst_BackupEngine::foldersThatCannotBeCreatedEndTheRun()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Dest/Sorvane", "a file where the folder belongs"));
    BackupEngine engine;
    QStringList order;
    connect(&engine, &BackupEngine::lastErrorChanged, this, [&](const auto &e) { if (e) order << "error"; });
    connect(&engine, &BackupEngine::isRunningChanged, this, [&](bool r) { if (!r) order << "stopped"; });
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                       QDateTime::currentDateTimeUtc())));
    QCOMPARE(order, (QStringList{"error", "stopped"}));
    QVERIFY(engine.lastError());
    QVERIFY(engine.lastError()->startsWith("Could not create backup folders: "));
    QVERIFY(engine.lastError()->size() > QString("Could not create backup folders: ").size());
    QVERIFY(!engine.lastReport());
    QCOMPARE(engine.progress().totalFilesEstimate, qint64(0));
    QCOMPARE(engine.progress().errors, QStringList());
}

void tst_BackupEngine::startWhileRunningIsIgnored()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob first({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                          QDateTime::currentDateTimeUtc());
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

void tst_BackupEngine::cancelWhileIdle()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    engine.cancel();
    QVERIFY(engine.isCancelled());
    QVERIFY(!engine.isRunning());
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                       QDateTime::currentDateTimeUtc())));
    QVERIFY(!engine.isCancelled());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(1));
    QCOMPARE(engine.lastReport()->errors, QStringList());
}

void tst_BackupEngine::cancelDuringARun_data()
{
    QTest::addColumn<bool>("afterFirstCopy");
    QTest::newRow("right after the start") << false;
    QTest::newRow("after the first copied file") << true;
}

void tst_BackupEngine::cancelDuringARun()
{
    QFETCH(bool, afterFirstCopy);
    const QString t = m_dir->path();
    for (int i = 0; i < 3000; ++i)
        QVERIFY(TestFiles::write(QString("%1/big/d%2/f%3.txt").arg(t).arg(i / 100).arg(i), QByteArray::number(i)));
    QVERIFY(TestFiles::write(t + "/later/l.txt", "later source"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    bool runningWhenCancelled = false;
    connect(&engine, &BackupEngine::progressChanged, this, [&](const BackupProgress &p) {
        if (afterFirstCopy && p.filesCopied == 1 && !engine.isCancelled()) {
            engine.cancel();
            runningWhenCancelled = engine.isRunning() && engine.isCancelled();
        }
    });
    engine.startBackup(BackupJob({sourceAt(t + "/big"), sourceAt(t + "/later")},
                                 destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    if (!afterFirstCopy) {
        engine.cancel();
        runningWhenCancelled = engine.isRunning() && engine.isCancelled();
    }
    QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    QVERIFY(runningWhenCancelled);
    QVERIFY(engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QVERIFY(report.filesCopied < 3001);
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
void tst_BackupEngine::cancelAfterTheLastFileLeavesTheRunComplete()
{
    const QString t = m_dir->path();
    // As many files as changes may wait for the main thread (the estimate is one more): with
    // the main thread held, the run pauses right after announcing its last file, before it
    // looks for a stop once more.
    constexpr int kFiles = 8192;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2").arg(t).arg(i), "x"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    const QString copied = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    QVERIFY(waitWithoutEvents([&] { return QDir(copied).entryList(QDir::Files).size() == kFiles; }));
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

void tst_BackupEngine::itemFailuresAreCountedAndReported()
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
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src"), sourceAt(t + "/missing")},
                                       destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(1));
    // The missing source is one of the items that are not in the backup, as a folder inside is.
    QCOMPARE(report.filesSkipped, qint64(4));
    QCOMPARE(report.errors.size(), 4);
    QVERIFY(report.errors.contains("Skip pipe: Not a regular file"));
    QVERIFY2(report.errors.contains(QString("Dir error %1/src/sub: Not a directory").arg(pf)), qPrintable(report.errors.join('\n')));
    QVERIFY(report.errors.contains("Skip top.txt: not written to the backup drive: Is a directory"));
    QVERIFY(report.errors.contains("Cannot enumerate: " + t + "/missing"));
    QCOMPARE(engine.progress().errors, report.errors);
    QVERIFY(QFileInfo(pf + "/src/top.txt/keep").isFile());
    QVERIFY(BackupFixture::filesBelow(pf).filter(".tmp").isEmpty());
}

void tst_BackupEngine::aRunThatCopiesNothingFails_data()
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
    QTest::newRow("every copy fails, and a folder is missing") << 3 << false << true << BackupOutcome::Kind::failed
                                                               << items.arg(4);
    // Nothing to copy is nothing failed: a pipe is never copied.
    QTest::newRow("only a pipe") << -1 << true << false << BackupOutcome::Kind::completedWithWarnings << QString();
}

// A run that had files to back up and copied none of them is no backup, whatever else it wrote,
// and neither is one whose copy refused a file (a folder standing where the file belongs): its
// report reads as failed, by the rule both programs go by.
void tst_BackupEngine::aRunThatCopiesNothingFails()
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

void tst_BackupEngine::aBusyMainThreadLosesNothing()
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
    engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                 QDateTime::currentDateTimeUtc()));
    // The main thread does not look at its events until the run has written its reports, its
    // last step: every change of the run is then waiting for it.
    QVERIFY(waitWithoutEvents([&] { return !QDir(machineFolder(t + "/Dest") + "/Reports").entryList({"*.md"}, QDir::Files).isEmpty(); }));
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

void tst_BackupEngine::destroyingTheEngineWindsTheRunDown()
{
    const QString t = m_dir->path();
    for (int i = 0; i < 2000; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2").arg(t).arg(i), "x"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    {
        BackupEngine engine;
        engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"),
                                     QDateTime::currentDateTimeUtc()));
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

void tst_BackupEngine::destinationFullOrReadOnly_data()
{
    QTest::addColumn<QString>("disk"); // what becomes of the destination
    QTest::newRow("fills up during the run") << "fills";
    QTest::newRow("full after a first run") << "full";
    QTest::newRow("read-only after a first run") << "read-only";
}

void tst_BackupEngine::destinationFullOrReadOnly()
{
    QFETCH(QString, disk);
    const QString t = m_dir->path();
    BackupFixture::SmallDisk small(t + "/disk", disk == "fills" ? 600 * 1024 : 4 * 1024 * 1024);
    if (!small.isMounted())
        QSKIP("this machine does not allow mounting a small file system");
    for (int i = 0; i < 12; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.bin").arg(t).arg(i, 2, 10, QChar('0')), QByteArray(100 * 1024, char('a' + i))));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/disk"),
                        QDateTime::currentDateTimeUtc());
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
    QCOMPARE(report.errors.filter(QRegularExpression("^Skip f\\d\\d\\.bin: not written to the backup drive: " + reason + "$")).size(), int(report.filesSkipped));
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

void tst_BackupEngine::aDriveThatFailsPartWay_data()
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
        << refused + "the backup drive does not allow writing at \"@\\1\" \\(Operation not permitted\\)\\. Check "
                     "that place on the drive: it may be locked or belong to another user\\."
        << false;
    QTest::newRow("denies permission")
        << EACCES
        << refused + "the backup drive does not allow writing at \"@\\1\" \\(Permission denied\\)\\. Check that "
                     "place on the drive: it may be locked or belong to another user\\."
        << true;
    // A reason no one thought of is a refusal all the same.
    QTest::newRow("gives a reason not foreseen")
        << EBADMSG << refused + "the backup drive refused writing at \"@\\1\": Bad message\\." << true;
}

// The drive takes the first three files and then no more: whatever the run still managed, it is
// no backup, and it says why in the drive's own terms.
void tst_BackupEngine::aDriveThatFailsPartWay()
{
    QFETCH(int, errorNumber);
    QFETCH(bool, reportRefused);
    QFETCH(QString, why);
    const QString t = m_dir->path();
    for (int i = 0; i < 8; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.txt").arg(t).arg(i), QByteArray(100, char('a' + i))));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const FailingDrive drive(t + "/Dest", 3, errorNumber);
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls calls(drive.calls());
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    }
    QVERIFY(ended && engine.lastReport());
    const BackupReport report = *engine.lastReport();
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.filesSkipped, qint64(5));
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    QVERIFY(!BackupOutcome::countsAsBackup(BackupOutcome::of(report)));
    const QString pf = machineFolder(t + "/Dest") + "/Latest/Personal Files/src/";
    const QString told = BackupOutcome::failureReason(report);
    QVERIFY2(QRegularExpression("^" + why.replace(u'@', QRegularExpression::escape(pf)) + " 5 items could not be backed up\\.$")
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
void tst_BackupEngine::theFileBeingCopiedIsNamedFromItsStart()
{
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/big.bin", QByteArray(4 * 1024 * 1024, 'b')));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    // The copy waits, just before it takes its name, until the test has looked.
    QSemaphore looked;
    Platform::FileSystemCalls waiting;
    waiting.link = [&looked](int fromFd, const char *from, int toFd, const char *to, int flags) {
        looked.tryAcquire(1, 20000);
        return ::linkat(fromFd, from, toFd, to, flags);
    };
    waiting.rename = [&looked](int fromFd, const char *from, int toFd, const char *to) {
        looked.tryAcquire(1, 20000);
        return ::renameat(fromFd, from, toFd, to);
    };
    BackupEngine engine;
    bool namedWhileCopying = false;
    {
        ScopedFileSystemCalls calls(waiting);
        engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
        namedWhileCopying = QTest::qWaitFor([&] { return engine.progress().currentFile == "big.bin"; }, 10000)
                            && engine.progress().filesCopied == 0;
        looked.release(1000);
        QVERIFY(QTest::qWaitFor([&] { return !engine.isRunning(); }, 60000));
    }
    QVERIFY(namedWhileCopying);
    QCOMPARE(engine.lastReport()->filesCopied, qint64(1));
}

void tst_BackupEngine::aDiskThatFailsToSyncKeepsTheOldManifestAndReports()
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
    const QString second = "backup-report-" + report.startedAt.toString("yyyyMMdd-HHmmss")
                           + (reports.contains("/backup-report-" + report.startedAt.toString("yyyyMMdd-HHmmss") + ".json")
                                  ? "-2" : "");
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

void tst_BackupEngine::aDriveThatDoesNotStoreTheCopyFailsTheRun_data()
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
void tst_BackupEngine::aDriveThatDoesNotStoreTheCopyFailsTheRun()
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
        flushedTheDestination = ::fstat(fd, &st) == 0 && st.st_dev == destination.st_dev && st.st_ino == destination.st_ino;
        errno = errorNumber;
        return -1;
    };
    BackupEngine engine;
    bool ended = false;
    {
        ScopedFileSystemCalls calls(failingWriteBack);
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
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
    QCOMPARE(report.errors, QStringList{"Flush to the backup drive failed: " + t + "/Dest: " + Platform::errorText(errorNumber)});
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::failed);
    QCOMPARE(BackupOutcome::failureReason(report), why);
    // The report was written after the flush, and reads back the same way.
    QVERIFY(BackupOutcome::reportsWritten(report));
    const std::optional<BackupReport> read = BackupReport::fromJson(report.toJson());
    QVERIFY(read && BackupOutcome::of(*read) == BackupOutcome::Kind::failed);

    // A drive that stores what it took: the same run is a backup.
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QCOMPARE(BackupOutcome::of(*engine.lastReport()), BackupOutcome::Kind::completed);
}

// Every file copied, the drive still storing what it took: the progress says so while it lasts,
// and the run is over only once the drive is done.
void tst_BackupEngine::aLongFinalFlushIsToldWhileItLasts()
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
        engine.startBackup(BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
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

// One file among many that the drive took into memory and did not store: the run is no backup.
// Where the whole file system is flushed at the end, that flush tells of it; elsewhere the file's
// own sync does, the file keeps no name, and every other file is copied whole.
void tst_BackupEngine::oneFileTheDriveDoesNotStoreFailsTheRun()
{
    const QString t = m_dir->path();
    constexpr int kFiles = 40;
    constexpr int kLost = 17;
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(TestFiles::write(QString("%1/src/f%2.txt").arg(t).arg(i, 2, 10, QChar('0')), QByteArray(100 + i, char('a' + i % 26))));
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
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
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
    QCOMPARE(BackupOutcome::failureReason(report), QString("The backup drive did not store the copy: Input/output error."));
#else
    QCOMPARE(fileSyncs.load(), kFiles);
    QCOMPARE(report.filesCopied, qint64(kFiles - 1));
    QCOMPARE(report.filesSkipped, qint64(1));
    QCOMPARE(files, qint64(kFiles - 1));
    QVERIFY(!QFileInfo::exists(copy + QString("/f%1.txt").arg(kLost)));
    QCOMPARE(report.errors, QStringList{QString("Skip f%1.txt: not written to the backup drive: Input/output error").arg(kLost)});
    QVERIFY(BackupOutcome::failureReason(report).startsWith("The backup drive could not be written: Input/output error."));
#endif
    QCOMPARE(engine.progress().errors, report.errors);
}

// Where no flush of the whole file system follows, a file takes its name only once its own sync
// has returned, so that a power cut never leaves a torn file under a real name; the syncs go on
// beside the copy, and what the run tells comes in the copy's order all the same.
void tst_BackupEngine::noFileIsNamedBeforeItsSyncReturned()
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
    std::set<std::pair<dev_t, ino_t>> synced;
    std::atomic<int> namedUnsynced{0};
    std::atomic<int> named{0};
    Platform::FileSystemCalls watching;
    watching.syncCopy = [&](int fd) {
        const int rc = ::fsync(fd);
        struct stat st;
        if (rc == 0 && ::fstat(fd, &st) == 0) {
            std::lock_guard lock(mutex);
            synced.insert({st.st_dev, st.st_ino});
        }
        return rc;
    };
    watching.rename = [&](int fromFd, const char *from, int toFd, const char *to) {
        struct stat st;
        if (QByteArray(to).startsWith('f') && ::fstatat(fromFd, from, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            ++named;
            std::lock_guard lock(mutex);
            if (!synced.count({st.st_dev, st.st_ino}))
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
        ended = runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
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

void tst_BackupEngine::aDriveGoneAfterTheCheck_data()
{
    // Relative to the destination "Dest": what stands there when the run starts: "folder" (the
    // empty mount folder), "nothing" (the mount folder removed too), "stray copy" (a backup an
    // older version wrote beneath the mount).
    QTest::addColumn<QString>("found");
    // The drive recorded by the last run: "another" file system, "this" one, "none" (a first
    // backup), "another destination" (the folder chosen anew since).
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the mount folder left") << "folder" << "another" << true;
    QTest::newRow("the mount folder removed") << "nothing" << "another" << true;
    QTest::newRow("a copy written beneath the mount") << "stray copy" << "another" << true;
    QTest::newRow("the drive still there") << "folder" << "this" << false;
    QTest::newRow("a first backup into a new folder") << "nothing" << "none" << false;
    QTest::newRow("the folder chosen anew") << "folder" << "another destination" << false;
}

// The drive went between the check and the run (while the question waited, or between "Backup
// Now" and "Confirm & Start"): the run looks again before its first write, writes nothing, makes
// no folder in the drive's place, and ends without a report, with the words the check uses.
void tst_BackupEngine::aDriveGoneAfterTheCheck()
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
        job.lastDrive = RecordedDrive{
            DestinationDrive{recorded == "another destination" ? QUuid::createUuid() : job.destination.id,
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
    const QString expected = found == "nothing"
        ? "The backup drive seems not to be connected: \"" + dest + "\" is not there. Connect the drive, or choose the "
          "folder again as the destination to back up there."
        : "The backup drive seems not to be connected: \"" + dest + "\" now lies on another drive than the last "
          "backup, and the last backup is not there. Connect the drive, or choose the folder again as the "
          "destination to back up there.";
    QCOMPARE(*engine.lastError(), expected);
    QCOMPARE(engine.progress().filesCopied, qint64(0));
    QCOMPARE(QFileInfo::exists(dest), found != "nothing");
    QCOMPARE(contentsBelow(dest), before);
    if (found == "folder")
        QVERIFY(QDir(dest).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

namespace {

QString removedLinkText(const QString &link, const QString &target)
{
    return "Removed link: " + link + " (pointed to " + target + ")";
}

}

void tst_BackupEngine::linksInTheBackupAreNeverFollowed_data()
{
    QTest::addColumn<QString>("place"); // below the machine folder, or "Sorvane" itself
    QTest::addColumn<QString>("pointsTo"); // a folder or a file outside, or nothing
    QTest::newRow("Sorvane: a folder outside") << "Sorvane" << "folder";
    QTest::newRow("machine folder: nothing") << "" << "nothing";
    QTest::newRow("Latest: nothing") << "Latest" << "nothing";
    QTest::newRow("Latest: a folder outside") << "Latest" << "folder";
    QTest::newRow("Reports: a folder outside") << "Reports" << "folder";
    QTest::newRow("manifest: a file outside") << "Latest/recovery-manifest.json" << "file";
    QTest::newRow("manifest: nothing") << "Latest/recovery-manifest.json" << "nothing";
    QTest::newRow("reports: a file outside") << "Reports/backup-report-*" << "file";
    QTest::newRow("Personal Files: a folder outside") << "Latest/Personal Files" << "folder";
    QTest::newRow("a source's folder: a folder outside") << "Latest/Personal Files/src" << "folder";
    QTest::newRow("a subfolder: a folder outside") << "Latest/Personal Files/src/sub" << "folder";
    QTest::newRow("a subfolder: nothing") << "Latest/Personal Files/src/sub" << "nothing";
    QTest::newRow("a file: a file outside") << "Latest/Personal Files/src/a.txt" << "file";
    QTest::newRow("a file: nothing") << "Latest/Personal Files/src/sub/b.txt" << "nothing";
}

void tst_BackupEngine::linksInTheBackupAreNeverFollowed()
{
    QFETCH(QString, place);
    QFETCH(QString, pointsTo);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/src/sub/b.txt", "b"));
    QVERIFY(TestFiles::write(t + "/src/sub/deeper/c.txt", "c"));
    // Outside the backup, with the names a run writes, so that a write through a link shows.
    for (const QString &rel : QStringList{"/a.txt", "/sub/b.txt", "/b.txt", "/recovery-manifest.json", "/keep.txt",
                               "/Test Mac/Latest/recovery-manifest.json", "/src/a.txt", "/Personal Files/src/a.txt"})
        QVERIFY(TestFiles::write(t + "/outside" + rel, "outside " + rel.toUtf8()));
    const QHash<QString, QByteArray> outsideBefore = contentsBelow(t + "/outside");
    const QString target = pointsTo == "folder" ? t + "/outside" : pointsTo == "file" ? t + "/outside/keep.txt" : t + "/nowhere";

    const QString dest = t + "/Dest";
    const QString machine = machineFolder(dest);
    QStringList links;
    if (place == "Sorvane") {
        links << dest + "/Sorvane";
    } else if (place.endsWith('*')) {
        // The run names its reports after the second it starts in.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int s = -1; s < 30; ++s)
            for (const char *ext : {".json", ".md"})
                links << machine + "/" + place.chopped(1) + now.addSecs(s).toString("yyyyMMdd-HHmmss") + ext;
    } else {
        links << (place.isEmpty() ? machine : machine + "/" + place);
    }
    for (const QString &link : links) {
        QVERIFY(TestFiles::makeDir(QFileInfo(link).path()));
        QVERIFY(QFile::link(target, link));
    }

    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(dest), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();

    // Nothing outside changed, and the backup is whole in its own place.
    QCOMPARE(contentsBelow(t + "/outside"), outsideBefore);
    QVERIFY(!QFileInfo::exists(t + "/nowhere"));
    const QString copyRoot = machine + "/Latest/Personal Files/src";
    QCOMPARE(BackupFixture::filesBelow(copyRoot), (QStringList{"/a.txt", "/sub/b.txt", "/sub/deeper/c.txt"}));
    verifyCopy(copyRoot, t + "/src");
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.manifestPath, machine + "/Latest/recovery-manifest.json");
    QVERIFY(!QFileInfo(report.manifestPath).isSymLink());
    QVERIFY(BackupManifest::decodeFile(TestFiles::read(report.manifestPath)));
    const QString stamp = "backup-report-" + report.startedAt.toUTC().toString("yyyyMMdd-HHmmss");
    for (const char *ext : {".json", ".md"}) {
        QVERIFY(!QFileInfo(machine + "/Reports/" + stamp + ext).isSymLink());
        QVERIFY(TestFiles::read(machine + "/Reports/" + stamp + ext).size() > 100);
    }
    // The link the run needed the place of is gone (the link only) and the run says so.
    QStringList removed;
    for (const QString &link : links) {
        if (!QFileInfo(link).isSymLink())
            removed << removedLinkText(link, target);
    }
    QCOMPARE(removed.size(), place.endsWith('*') ? 2 : 1);
    QCOMPARE(report.errors, removed);
    QCOMPARE(engine.progress().errors, removed);
}

void tst_BackupEngine::aSourceLinkThatBecameAFolder()
{
    const QString t = m_dir->path();
    // A link to nothing yet is copied as a link ...
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(QFile::link(t + "/elsewhere", t + "/src/photos"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    const BackupJob job({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc());
    BackupEngine engine;
    QVERIFY(runToEnd(engine, job));
    const QString copyRoot = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    QVERIFY(QFileInfo(copyRoot + "/photos").isSymLink());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
    // ... then what it names comes into being, and the source's link becomes a real folder.
    QVERIFY(TestFiles::write(t + "/elsewhere/private.txt", "not part of any backup"));
    QVERIFY(QFile::remove(t + "/src/photos"));
    QVERIFY(TestFiles::write(t + "/src/photos/beach.jpg", "beach"));
    QVERIFY(TestFiles::write(t + "/src/photos/2024/hill.jpg", "hill"));
    QVERIFY(runToEnd(engine, job));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();
    QCOMPARE(BackupFixture::filesBelow(t + "/elsewhere"), QStringList{"/private.txt"});
    QVERIFY(!QFileInfo(copyRoot + "/photos").isSymLink());
    QCOMPARE(BackupFixture::filesBelow(copyRoot + "/photos"), (QStringList{"/2024/hill.jpg", "/beach.jpg"}));
    QCOMPARE(report.filesCopied, qint64(3));
    QCOMPARE(report.errors, QStringList{removedLinkText(copyRoot + "/photos", t + "/elsewhere")});
}

void tst_BackupEngine::aDestinationThatIsALinkIsFollowed()
{
    // The destination is the user's own pick: a link there is where the user sends the backup.
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/a.txt", "a"));
    QVERIFY(TestFiles::makeDir(t + "/volume/backups"));
    QVERIFY(QFile::link(t + "/volume/backups", t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(TestFiles::read(machineFolder(t + "/volume/backups") + "/Latest/Personal Files/src/a.txt"), QByteArray("a"));
    QVERIFY(QFileInfo(t + "/Dest").isSymLink());
}

void tst_BackupEngine::unreachableSourceItems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder that cannot be listed") << "unlistable";
    QTest::newRow("a folder whose entries cannot be reached") << "unsearchable";
    QTest::newRow("a file that cannot be read") << "unreadable file";
    QTest::newRow("files beyond the path limit") << "deep";
}

void tst_BackupEngine::unreachableSourceItems()
{
    QFETCH(QString, kind);
    const PermissionsEnforced permissions;
    if (kind != "deep" && !permissions.isActive())
        QSKIP("permissions cannot be made to hold here");
    const QString t = m_dir->path();
    const QString src = t + "/src";
    QVERIFY(TestFiles::write(src + "/a.txt", "a"));
    QVERIFY(TestFiles::write(src + "/z/last.txt", "z"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    QByteArray chain;
    QStringList expectedErrors;
    qint64 expectedCopied = 2;
    qint64 expectedSkipped = 0;
    if (kind == "unlistable") {
        QVERIFY(TestFiles::write(src + "/locked/inside/secret.txt", "s"));
        QVERIFY(QFile::setPermissions(src + "/locked", QFile::WriteOwner | QFile::ExeOwner));
        expectedErrors << "Cannot enumerate: " + src + "/locked";
        expectedSkipped = 1;
    } else if (kind == "unsearchable") {
        QVERIFY(TestFiles::write(src + "/closed/one.txt", "1"));
        QVERIFY(TestFiles::write(src + "/closed/sub/two.txt", "2"));
        QVERIFY(QFile::setPermissions(src + "/closed", QFile::ReadOwner));
        expectedErrors << "Cannot enumerate: " + src + "/closed/sub"
                       << "Skip one.txt: Permission denied";
        expectedSkipped = 2;
    } else if (kind == "unreadable file") {
        QVERIFY(TestFiles::write(src + "/private.txt", "p"));
        QVERIFY(QFile::setPermissions(src + "/private.txt", QFile::WriteOwner));
        expectedErrors << "Skip private.txt: Permission denied";
        expectedSkipped = 1;
    } else {
        chain = DeepTree::makeChain(src + "/deep", 600, "abcdefghij");
        QVERIFY(!chain.isEmpty());
        QVERIFY(DeepTree::write(src + "/deep", chain.left(11 * 180 - 1) + "/middle.txt", "middle"));
        QVERIFY(DeepTree::write(src + "/deep", chain + "/bottom.txt", "bottom"));
        expectedCopied += 2;
    }

    BackupEngine engine;
    const bool ended = runToEnd(engine, BackupJob({sourceAt(src)}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc()));
    QFile::setPermissions(src + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(src + "/closed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(ended);
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();
    QStringList errors = report.errors;
    errors.sort(); // in the order the folder lists its entries
    expectedErrors.sort();
    QCOMPARE(errors, expectedErrors);
    QCOMPARE(report.filesCopied, expectedCopied);
    QCOMPARE(report.filesSkipped, expectedSkipped);
    // What the sources would not give up is a warning: everything else is in the backup.
    QCOMPARE(BackupOutcome::of(report), expectedErrors.isEmpty() ? BackupOutcome::Kind::completed
                                                                 : BackupOutcome::Kind::completedWithWarnings);
    QCOMPARE(engine.progress().totalFilesEstimate, report.filesCopied + report.filesSkipped);
    const QString copyRoot = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    QCOMPARE(TestFiles::read(copyRoot + "/z/last.txt"), QByteArray("z"));
    if (kind == "deep") {
        QCOMPARE(DeepTree::read(copyRoot + "/deep", chain.left(11 * 180 - 1) + "/middle.txt"), std::optional<QByteArray>("middle"));
        QCOMPARE(DeepTree::read(copyRoot + "/deep", chain + "/bottom.txt"), std::optional<QByteArray>("bottom"));
        QVERIFY(DeepTree::remove(src + "/deep"));
        QVERIFY(DeepTree::remove(copyRoot + "/deep"));
    }
}

void tst_BackupEngine::sparseFilesStaySparse()
{
    const QString t = m_dir->path();
    QFile file(t + "/src/disk.img");
    QVERIFY(TestFiles::makeDir(t + "/src") && file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(64 * 1024 * 1024));
    QVERIFY(file.seek(20 * 1024 * 1024) && file.write(QByteArray(8192, 'd')) == 8192);
    file.close();
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    const QString copy = machineFolder(t + "/Dest") + "/Latest/Personal Files/src/disk.img";
    struct stat original, copied;
    QVERIFY(::stat(QFile::encodeName(t + "/src/disk.img").constData(), &original) == 0);
    QVERIFY(::stat(QFile::encodeName(copy).constData(), &copied) == 0);
    QCOMPARE(copied.st_size, original.st_size);
    QVERIFY2(copied.st_blocks <= original.st_blocks + 64, qPrintable(QString::number(copied.st_blocks)));
    QVERIFY(TestFiles::read(copy) == TestFiles::read(t + "/src/disk.img"));
    QCOMPARE(engine.lastReport()->bytesCopied, qint64(64 * 1024 * 1024));
}


void tst_BackupEngine::namesWithLineBreaksAreCopiedAsTheyAre_data()
{
    QTest::addColumn<QString>("rel"); // below the source
    QTest::newRow("a file's name") << "/line\nbreak.txt";
    QTest::newRow("a folder's name") << "/two\nlines/inside.txt";
    QTest::newRow("a name that is only a line break") << "/\n";
    QTest::newRow("a carriage return and a tab") << "/cr\r tab\t.txt";
}

void tst_BackupEngine::namesWithLineBreaksAreCopiedAsTheyAre()
{
    QFETCH(QString, rel);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/src/plain.txt", "plain"));
    QVERIFY(TestFiles::write(t + "/src" + rel, "odd"));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(2));
    const QString copyRoot = machineFolder(t + "/Dest") + "/Latest/Personal Files/src";
    QStringList expected{"/plain.txt", rel};
    expected.sort();
    QStringList copied = BackupFixture::filesBelow(copyRoot);
    copied.sort();
    QCOMPARE(copied, expected);
    verifyCopy(copyRoot, t + "/src");
}

// The upkeep tools leave names that are not UTF-8 alone, since their text stands for other
// bytes; the backup walks and copies by the names' own bytes, so it keeps them whole.
void tst_BackupEngine::namesThatAreNotUtf8AreCopiedByteForByte()
{
    const QString t = m_dir->path();
    QVERIFY(FixtureTree::build(t, {"src/plain.txt:5", "src/\\xff:7", "src/dir\\xff/in\\xff.txt:9"}));
    QVERIFY(TestFiles::makeDir(t + "/Dest"));
    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/src")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    QCOMPARE(engine.lastReport()->errors, QStringList());
    QCOMPARE(engine.lastReport()->filesCopied, qint64(3));
    QCOMPARE(engine.lastReport()->bytesCopied, qint64(21));
    const QByteArray copyRoot = QFile::encodeName(machineFolder(t + "/Dest") + "/Latest/Personal Files/src");
    for (const auto &[name, size] : {std::pair<QByteArray, qint64>{"/\xff", 7}, {"/dir\xff/in\xff.txt", 9}}) {
        struct stat st;
        QVERIFY2(::lstat((copyRoot + name).constData(), &st) == 0 && S_ISREG(st.st_mode), name.toHex().constData());
        QCOMPARE(qint64(st.st_size), size);
    }
}

void tst_BackupEngine::leftoversOfKilledCopiesAreRemoved_data()
{
    // Relative to the test's folder; "P" is the backup's "Personal Files", "U" the name a copy
    // gives its temporary file.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<bool>("otherRun"); // another run writes into the same copy meanwhile
    const QString p = "Dest/Sorvane/Test Mac/Latest/Personal Files";
    const QString u = ".1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp";
    const QString u2 = ".0F8FAD5B-D9CB-469F-A165-70867728950E.tmp";
    QTest::newRow("beside the copied files") << QStringList{p + "/Work/" + u + ":300"} << QStringList{p + "/Work/" + u}
                                             << false;
    QTest::newRow("two, deep down and in a copy whose source is gone")
        << QStringList{p + "/Work/sub/deeper/" + u + ":10", p + "/Gone/" + u2 + ":70000"}
        << QStringList{p + "/Work/sub/deeper/" + u, p + "/Gone/" + u2} << false;
    QTest::newRow("in a hidden folder of the copy") << QStringList{p + "/.config/" + u + ":10"}
                                                    << QStringList{p + "/.config/" + u} << false;
    QTest::newRow("names of another form stay")
        << QStringList{p + "/Work/.1b4e28ba-2fa1-11d2-883f-0016d3cca427.tmp:10",
                       p + "/Work/.{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}.tmp:10",
                       p + "/Work/.1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp.part:10",
                       p + "/Work/1B4E28BA-2FA1-11D2-883F-0016D3CCA427.tmp:10", p + "/Work/.notes.tmp:10"}
        << QStringList() << false;
    QTest::newRow("a folder or a link of that name stays")
        << QStringList{p + "/Work/" + u + "/inside.txt:10", "outside/keep.txt:10", p + "/Work/" + u2 + "->%1/outside/keep.txt"}
        << QStringList() << false;
    QTest::newRow("nothing reached through a link")
        << QStringList{"outside/" + u + ":10", p + "/Work/elsewhere->%1/outside"} << QStringList() << false;
    // A run killed while it named its manifest or a report leaves its temporary beside them.
    const QString m = "Dest/Sorvane/Test Mac";
    QTest::newRow("beside the manifest and the reports")
        << QStringList{m + "/Latest/" + u + ":10", m + "/Reports/" + u + ":10", m + "/Reports/" + u2 + ":10"}
        << QStringList{m + "/Latest/" + u, m + "/Reports/" + u, m + "/Reports/" + u2} << false;
    QTest::newRow("beside the manifest: only that form, only files")
        << QStringList{m + "/Latest/.1b4e28ba-2fa1-11d2-883f-0016d3cca427.tmp:10", m + "/Latest/" + u2 + "/inside.txt:10",
                       "outside/keep.txt:10", m + "/Reports/" + u + "->%1/outside/keep.txt", m + "/Reports/keep.tmp:10"}
        << QStringList() << false;
    QTest::newRow("nothing outside the run's folders")
        << QStringList{m + "/" + u + ":10", "Dest/Sorvane/" + u + ":10", "Dest/" + u + ":10",
                       m + "/Latest/Personal/" + u + ":10", m + "/Reports/old/" + u + ":10"}
        << QStringList() << false;
    QTest::newRow("beside the manifest: not while another run writes there")
        << QStringList{m + "/Latest/" + u + ":10", m + "/Reports/" + u + ":10"} << QStringList() << true;
    QTest::newRow("not while another run writes there") << QStringList{p + "/Work/" + u + ":300"} << QStringList()
                                                        << true;
}

void tst_BackupEngine::leftoversOfKilledCopiesAreRemoved()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, gone);
    QFETCH(bool, otherRun);
    const QString t = m_dir->path();
    QVERIFY(TestFiles::write(t + "/Work/a.txt", "a"));
    QVERIFY(TestFiles::write(t + "/Work/sub/b.txt", "b"));
    QVERIFY(FixtureTree::build(t, entries));
    const QString latest = machineFolder(t + "/Dest") + "/Latest";
    const SharedFolderHold otherRunsHold(otherRun ? latest : QString());
    QCOMPARE(otherRunsHold.isHeld(), otherRun);

    BackupEngine engine;
    QVERIFY(runToEnd(engine, BackupJob({sourceAt(t + "/Work")}, destinationAt(t + "/Dest"), QDateTime::currentDateTimeUtc())));
    QVERIFY2(engine.lastReport(), qPrintable(engine.lastError().value_or(QString())));
    const BackupReport report = *engine.lastReport();

    for (const QString &entry : std::as_const(entries)) {
        const QString rel = entry.section("->", 0, 0).section(':', 0, 0);
        const QFileInfo item(t + '/' + rel);
        QVERIFY2((item.exists() || item.isSymLink()) != gone.contains(rel), qPrintable(rel));
    }
    QCOMPARE(TestFiles::read(latest + "/Personal Files/Work/a.txt"), QByteArray("a"));
    // One line for each folder swept, in the order they are swept.
    QStringList said;
    for (const QString &folder : {latest + "/Personal Files", latest, machineFolder(t + "/Dest") + "/Reports"}) {
        const qsizetype count = std::count_if(gone.cbegin(), gone.cend(), [&](const QString &rel) {
            const QString path = t + '/' + rel;
            return folder == latest ? QFileInfo(path).path() == latest : path.startsWith(folder + '/');
        });
        if (count == 1)
            said << "Removed 1 leftover temporary file of an interrupted copy from " + folder;
        else if (count > 1)
            said << QString("Removed %1 leftover temporary files of interrupted copies from ").arg(count) + folder;
    }
    QCOMPARE(report.errors, said);
    QCOMPARE(engine.progress().errors, said);
    // The run's own clean-up is told, but it is no warning.
    QCOMPARE(BackupOutcome::of(report), BackupOutcome::Kind::completed);
}

QTEST_GUILESS_MAIN(tst_BackupEngine)
#include "tst_BackupEngine.moc"
