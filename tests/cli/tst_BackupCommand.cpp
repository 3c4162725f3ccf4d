#include "CliFixtures.h"
#include "CliRunner.h"
#include "FailingDrive.h"
#include "OwnMounts.h"
#include "PtySession.h"
#include "SmallDisk.h"
#include "SorvaneCLI.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include "PermissionsEnforced.h"
#include "ScopedFileSystemCalls.h"
#include "StdoutCapture.h"

#include "Models/BackupOutcome.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/System/MachineInfo.h"
#include "Platform/Text/DateText.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupPlace.h"
#include "Services/BackupRunner.h"

#include <QDirIterator>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Several tool runs of one trial, one a line of its answer: the exit status, then what it
// printed with its line breaks as "|".
QByteArray answerLine(const CliRun &run)
{
    QByteArray line = QByteArray::number(run.exitCode) + '\n' + run.output;
    line.replace('\n', '|');
    return line + '\n';
}

}

// The "backup" command end to end on a small tree: what it asks, what lands in the
// destination, and what it keeps in the configuration.
class tst_BackupCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void backsUpAndRemembers();
    void warnings_data();
    void warnings();
    void preflightErrorsStopTheRun();
    void keepsChangesSavedDuringTheRun();
    void runWithoutReport();
    void aRunThatCopiesNothingFails();
    void recordOnAFullDisk();
    void reportFilesThatCannotBeWritten();
    void aDriveThatFillsPartWay();
    void aRunThatCannotBeRecordedSaysWhereItsReportsAre_data();
    void aRunThatCannotBeRecordedSaysWhereItsReportsAre();
    void aDriveThatIsNotConnected();
    void aDriveUnpluggedWhileTheToolAsks_data();
    void aDriveUnpluggedWhileTheToolAsks();
    void aSecondBackupOntoADriveThatHoldsOneCopy();
    void aDriveThatDoesNotStoreWhatItTook();
    void signalCancelsTheRun_data();
    void signalCancelsTheRun();
    void signalWhileWaitingForTheCopysLockCancels_data();
    void signalWhileWaitingForTheCopysLockCancels();
    void signalAfterTheLastFileLeavesACompletedRun();
    void aKilledRunLeavesNothingTorn();
    void controlCAfterTheLastFileInTheMenuEndsNothing();
    void mountsInTheCopyAreLeftAlone_data();
    void mountsInTheCopyAreLeftAlone();

private:
    void configure(bool withMissingFolder);
    QString machineFolder() const;

    TestHome m_home;
    QString m_root;
};

void tst_BackupCommand::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_root = m_home.path() + "/fixture";
    QVERIFY(TestFiles::write(m_root + "/src/notes.txt", "first"));
    QVERIFY(TestFiles::write(m_root + "/src/deep/er/photo.jpg", QByteArray(3000, 'p')));
    QVERIFY(TestFiles::write(m_root + "/src/.hidden", "skipped"));
    QVERIFY(TestFiles::write(m_home.path() + "/Documents/letter.txt", "dear"));
}

void tst_BackupCommand::init()
{
    removeConfig(m_home);
    QDir(m_root + "/dest").removeRecursively();
    QVERIFY(TestFiles::makeDir(m_root + "/dest"));
}

void tst_BackupCommand::configure(bool withMissingFolder)
{
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(m_root + "/src")};
    if (withMissingFolder)
        config.customSources << sourceAt(m_root + "/gone");
    config.enabledRecommendedFolders = {"Documents"};
    QVERIFY(writeConfig(m_home, config));
}

QString tst_BackupCommand::machineFolder() const
{
    const QStringList machines = QDir(m_root + "/dest/Sorvane").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return machines.size() == 1 ? m_root + "/dest/Sorvane/" + machines.first() : QString();
}

void tst_BackupCommand::backsUpAndRemembers()
{
    configure(false);
    const CliRun run = runSorvane({"backup"}); // no warnings: no question even without --yes
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.text().startsWith("Running preflight checks...\nPreflight passed. Starting backup...\n\r[ "),
             qPrintable(run.text()));
    QVERIFY(run.text().endsWith("\n\nFinishing...\nBackup completed successfully.\n"));
    // The last line drawn before "Finishing..." has the final counts.
    const QString lastLine = run.text().section(u'\r', -1).section(u'\n', 0, 0);
    QVERIFY2(lastLine.startsWith("[ 3/3 ] 100.0% | "), qPrintable(lastLine));

    const QString machine = machineFolder();
    QVERIFY(!machine.isEmpty());
    const QString files = machine + "/Latest/Personal Files";
    QCOMPARE(TestFiles::read(files + "/src/notes.txt"), QByteArray("first"));
    QCOMPARE(TestFiles::read(files + "/src/deep/er/photo.jpg").size(), 3000);
    QCOMPARE(TestFiles::read(files + "/Documents/letter.txt"), QByteArray("dear"));
    QVERIFY(!QFileInfo::exists(files + "/src/.hidden"));
    QVERIFY(QFileInfo::exists(machine + "/Latest/recovery-manifest.json"));
    const QStringList reports = QDir(machine + "/Reports").entryList(QDir::Files, QDir::Name);
    QCOMPARE(reports.size(), 2);
    QVERIFY(reports.at(0).startsWith("backup-report-") && reports.at(0).endsWith(".json"));
    QVERIFY(reports.at(1).endsWith(".md"));

    const auto config = readConfig(m_home);
    QVERIFY(config && config->lastReport && config->lastBackupTime);
    QCOMPARE(*config->lastBackupTime, config->lastReport->completedAt);
    QCOMPARE(config->lastReport->filesCopied, 3);
    QVERIFY(config->lastReport->errors.isEmpty());

    const CliRun status = runSorvane({"status"});
    QCOMPARE(status.exitCode, 0);
    QVERIFY(status.text().contains(" Status: Completed\n Size:   3 KB\n Report: " + machine + "/Reports\n"));
}

void tst_BackupCommand::warnings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("copied");
    QTest::newRow("declined") << QStringList{"backup"} << QByteArray("n\n") << 1 << false;
    QTest::newRow("empty answer declines") << QStringList{"backup"} << QByteArray("\n") << 1 << false;
    QTest::newRow("end of input declines") << QStringList{"backup"} << QByteArray() << 1 << false;
    QTest::newRow("yes with a leading space declines") << QStringList{"backup"} << QByteArray(" y\n") << 1 << false;
    QTest::newRow("ye declines") << QStringList{"backup"} << QByteArray("ye\n") << 1 << false;
    QTest::newRow("yes and more words declines") << QStringList{"backup"} << QByteArray("yes please\n") << 1 << false;
    QTest::newRow("Yes with a Windows line ending confirms")
        << QStringList{"backup"} << QByteArray("Yes\r\n") << 0 << true;
    QTest::newRow("YES confirms") << QStringList{"backup"} << QByteArray("YES\n") << 0 << true;
    QTest::newRow("--yes asks nothing") << QStringList{"backup", "--yes"} << QByteArray("n\n") << 0 << true;
}

void tst_BackupCommand::warnings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    QFETCH(bool, copied);
    configure(true);

    const CliRun run = runSorvane(arguments, answer);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.text().startsWith("Running preflight checks...\n\n[!] Preflight warnings:\n  - "));
    const bool autoYes = arguments.contains("--yes");
    QCOMPARE(run.text().contains("\nContinue with backup? [y/N] "), !autoYes);
    QCOMPARE(run.text().contains("Continuing with backup (--yes provided)...\n"), autoYes);
    if (!copied) {
        QVERIFY(run.text().endsWith("Backup aborted.\n"));
    } else {
        // The missing folder is one problem of the run, counted in the closing note.
        QVERIFY2(run.text().endsWith("Backup completed successfully.\n"
                                     "Note: There were 1 warnings. Run 'sorvane report' to view.\n"),
                 qPrintable(run.text()));
    }
    QCOMPARE(QFileInfo::exists(m_root + "/dest/Sorvane"), copied);
}

void tst_BackupCommand::preflightErrorsStopTheRun()
{
    configure(false);
    QVERIFY(QDir(m_root + "/dest").removeRecursively());
    const CliRun run = runSorvane({"backup", "--yes"});
    QCOMPARE(run.exitCode, 4);
    QVERIFY(run.text().startsWith("Running preflight checks...\n\n[!] Preflight failed with fatal errors:\n  - "));
    QVERIFY(run.text().endsWith("\nBackup aborted.\n"));
    QVERIFY(!QFileInfo::exists(m_root + "/dest"));
}

void tst_BackupCommand::keepsChangesSavedDuringTheRun()
{
    configure(false);
    // Enough files that the run is still going when the queued change below is made.
    AppConfiguration withBulk = *readConfig(m_home);
    for (int i = 0; i < 300; ++i)
        QVERIFY(TestFiles::write(m_root + QStringLiteral("/bulk/f%1.txt").arg(i), QByteArray(100, 'b')));
    withBulk.customSources << sourceAt(m_root + "/bulk");
    QVERIFY(writeConfig(m_home, withBulk));
    // The other program saves a change while the run goes on; the command must not undo it.
    QTimer::singleShot(0, [] {
        AppConfiguration changed = BackupConfigStore::shared().load();
        changed.enabledRecommendedFolders << "Music";
        BackupConfigStore::shared().save(changed);
    });
    QCOMPARE(SorvaneCLI::runBackup({.autoYes = true}), 0);
    const auto config = readConfig(m_home);
    QVERIFY(config && config->lastReport);
    QCOMPARE(config->enabledRecommendedFolders, (QStringList{"Documents", "Music"}));
}

void tst_BackupCommand::runWithoutReport()
{
    configure(false);
    // The destination passes the check, but the backup folder inside it cannot be made.
    QVERIFY(TestFiles::write(m_root + "/dest/Sorvane", "in the way"));
    QVERIFY(ActivityStore::shared().clear());
    const CliRun run = runSorvane({"backup", "--yes"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    // The reason first, and kept in the activity log, as the window keeps it.
    const QString why = "Could not create backup folders: ";
    QVERIFY2(run.text().contains("\n\nFinishing...\nBackup failed: " + why), qPrintable(run.text()));
    QVERIFY2(!run.text().contains("No report was generated"), qPrintable(run.text()));
    const auto config = readConfig(m_home);
    QVERIFY(config && !config->lastReport && !config->lastBackupTime);
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().title, QString("Backup failed"));
    QVERIFY2(log.first().detail.startsWith(why), qPrintable(log.first().detail));
    QVERIFY2(run.text().contains(log.first().detail), qPrintable(run.text()));
}

// Every file to back up fails to copy (a folder stands where its copy belongs, which stops root
// too): the run is told and kept as failed, in the words of the drive's refusal, not as a success
// with warnings, and it moves the time of the last backup no more than a cancelled run does.
void tst_BackupCommand::aRunThatCopiesNothingFails()
{
    const QString source = m_root + "/blocked";
    QString host = Platform::machineName();
    if (host.isEmpty())
        host = "MyMac";
    const QString machine = BackupPlace::sanitize(host);
    const QString copy = m_root + "/dest/Sorvane" + (machine.isEmpty() ? QString() : "/" + machine)
                         + "/Latest/Personal Files/blocked";
    for (const QString name : {"a.txt", "b.txt", "c.txt"}) {
        QVERIFY(TestFiles::write(source + "/" + name, "data"));
        QVERIFY(TestFiles::write(copy + "/" + name + "/keep", "in the way"));
    }
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(source)};
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3 * 86400, Qt::UTC);
    config.lastBackupTime = earlier;
    QVERIFY(writeConfig(m_home, config));
    QVERIFY(ActivityStore::shared().clear());

    const CliRun run = runSorvane({"backup", "--yes"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    // The drive works: the words name the file, its place in the copy and what to do.
    const QString why = "\"([abc])\\.txt\" could not be backed up: a folder of an earlier backup is in the way at \""
                        + QRegularExpression::escape(copy)
                        + "/\\1\\.txt\". Move it aside on the backup drive\\. "
                          "3 items could not be backed up\\.";
    QVERIFY2(QRegularExpression("\n\nFinishing\\.\\.\\.\nBackup failed: " + why
                                + "\nNote: There were 3 warnings\\. Run 'sorvane report' to view\\.\n$")
                 .match(run.text())
                 .hasMatch(),
             qPrintable(run.text()));
    const auto saved = readConfig(m_home);
    QVERIFY(saved && saved->lastReport);
    QCOMPARE(saved->lastReport->filesCopied, 0);
    QCOMPARE(saved->lastReport->errors.size(), 3);
    QCOMPARE(saved->lastBackupTime, std::optional<QDateTime>(earlier));
    const CliRun statusRun = runSorvane({"status"});
    QVERIFY2(statusRun.text().contains(" Date:   " + Platform::DateText::mediumDateShortTime(earlier)
                                       + "\n\nLast Run:\n"),
             qPrintable(statusRun.text()));
    QVERIFY2(statusRun.text().contains("\n Status: Failed\n"), qPrintable(statusRun.text()));
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().title, QString("Backup failed"));
    QVERIFY2(QRegularExpression("^" + why + "$").match(log.first().detail).hasMatch(), qPrintable(log.first().detail));
}

// The copy and its reports are made, but the configuration that would remember the run is on
// a full disk: the run is not claimed as recorded, and the configuration stays as it was.
void tst_BackupCommand::recordOnAFullDisk()
{
    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(m_root + "/src")};
    const QString configFile = disk.path() + "/Sorvane/config.json";
    QVERIFY(TestFiles::write(configFile, QJsonDocument(config.toJson()).toJson()));
    const QByteArray before = TestFiles::read(configFile);
    QVERIFY(disk.fill());
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    const CliRun run = runSorvane({"backup", "--yes"});
    qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(run.exitCode, 1);
    // Without its lock, which cannot be made on the full disk, the configuration is not written.
    QVERIFY2(run.text().endsWith("\n\nFinishing...\nFailed to encode or write config: Cannot make \"" + configFile
                                 + ".lock\": No space left on device; nothing was changed.\nBackup completed, but it "
                                   "could not be recorded: "
                                   "'sorvane status' and 'sorvane report' will not show it. Its reports are in "
                                 + machineFolder() + "/Reports.\n"),
             qPrintable(run.text()));
    QCOMPARE(TestFiles::read(configFile), before);
    QCOMPARE(TestFiles::read(machineFolder() + "/Latest/Personal Files/src/notes.txt"), QByteArray("first"));
    QCOMPARE(QDir(machineFolder() + "/Reports").entryList(QDir::Files).size(), 2);
}

// The run's report files cannot be written (a locked reports folder): the backup has no record
// of its own on the drive, so the run failed, and the failure itself is shown and kept.
void tst_BackupCommand::reportFilesThatCannotBeWritten()
{
    configure(false);
    QCOMPARE(runSorvane({"backup"}).exitCode, 0);
    const QString reports = machineFolder() + "/Reports";
    const QStringList before = QDir(reports).entryList(QDir::Files);
    QCOMPARE(before.size(), 2);
    PermissionsEnforced enforced;
    if (!enforced.isActive())
        QSKIP("permissions cannot be enforced here");
    QVERIFY(QFile::setPermissions(reports, QFile::ReadOwner | QFile::ExeOwner));

    StdoutCapture capture;
    const int status = SorvaneCLI::runBackup({.autoYes = true});
    const QString output = capture.finish();
    QFile::setPermissions(reports, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(status, 5);
    const QRegularExpression ending(
        "\n\nFinishing...\nBackup failed: The backup's report could not be written: Permission denied.\n"
        "Warning: Report write failed: Cannot write \""
        + QRegularExpression::escape(reports)
        + "/backup-report-[0-9-]+\\.json\": Permission denied\n"
          "Warning: Report write failed: Cannot write \""
        + QRegularExpression::escape(reports)
        + "/backup-report-[0-9-]+\\.md\": Permission denied\n"
          "Note: There were 2 warnings. Run 'sorvane report' to view.\n$");
    QVERIFY2(ending.match(output).hasMatch(), qPrintable(output));
    QCOMPARE(QDir(reports).entryList(QDir::Files), before);

    const auto config = readConfig(m_home);
    QVERIFY(config && config->lastReport);
    QCOMPARE(config->lastReport->errors.size(), 2);
    QVERIFY(config->lastReport->errors.first().startsWith("Report write failed: "));
    const CliRun statusRun = runSorvane({"status"});
    QVERIFY2(statusRun.text().contains(" Status: Failed\n"), qPrintable(statusRun.text()));
    const CliRun reportRun = runSorvane({"report"});
    QVERIFY2(reportRun.text().contains("\nWarnings/Errors (2):\n 1. Report write failed: Cannot write \"" + reports),
             qPrintable(reportRun.text()));
}

// The drive takes the first file and then has no room: the run is no backup, the tool says why
// and ends with 5, and the last backup stays the one before.
void tst_BackupCommand::aDriveThatFillsPartWay()
{
    configure(false);
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 86400, Qt::UTC);
    AppConfiguration config = *readConfig(m_home);
    config.lastBackupTime = earlier;
    QVERIFY(writeConfig(m_home, config));

    // The run's own record of which source each folder holds, and one file.
    const FailingDrive drive(m_root + "/dest", 1 + 1, ENOSPC);
    StdoutCapture capture;
    int status = -1;
    {
        ScopedFileSystemCalls calls(drive.calls());
        status = SorvaneCLI::runBackup({.autoYes = true});
    }
    const QString output = capture.finish();
    QCOMPARE(status, 5);
    const QString machine = machineFolder();
    QVERIFY2(output.contains(
                 "\n\nFinishing...\nBackup failed: The backup drive is full. 2 items could not be backed up.\n"
                 "Warning: Manifest write failed: Cannot write \""
                 + machine + "/Latest/recovery-manifest.json\": No space left on device\n"),
             qPrintable(output));
    QVERIFY2(output.endsWith("Note: There were 5 warnings. Run 'sorvane report' to view.\n"), qPrintable(output));

    const auto saved = readConfig(m_home);
    QVERIFY(saved && saved->lastReport);
    QCOMPARE(saved->lastBackupTime, std::optional<QDateTime>(earlier));
    const CliRun statusRun = runSorvane({"status"});
    QVERIFY2(statusRun.text().contains("\nLatest Backup:\n Date:   " + Platform::DateText::mediumDateShortTime(earlier)
                                       + "\n\nLast Run:\n"),
             qPrintable(statusRun.text()));
    QVERIFY2(statusRun.text().contains("\n Status: Failed\n Reason: The backup drive is full. 2 items could not be "
                                       "backed up.\n"),
             qPrintable(statusRun.text()));
}

void tst_BackupCommand::aRunThatCannotBeRecordedSaysWhereItsReportsAre_data()
{
    QTest::addColumn<bool>("driveFails"); // the backup drive refuses every write too
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("ending");
    QTest::newRow("the reports are on the drive")
        << false << 1
        << "Backup completed, but it could not be recorded: 'sorvane status' and 'sorvane report' will not show it. "
           "Its reports are in @/Reports.\n";
    QTest::newRow("nothing is on the drive")
        << true << 5
        << "Backup failed, but it could not be recorded: 'sorvane status' and 'sorvane report' will not show it. "
           "Its report files could not be written either.\n"
           "The backup drive could not be written: Read-only file system. 3 items could not be backed up.\n";
}

// The configuration cannot be written: the tool says so, and says where the run's own reports
// are only when they were written.
void tst_BackupCommand::aRunThatCannotBeRecordedSaysWhereItsReportsAre()
{
    QFETCH(bool, driveFails);
    QFETCH(int, exitCode);
    QFETCH(QString, ending);
    configure(false);
    const FailingDrive drive(driveFails ? m_home.path() : m_home.sorvaneDataFolder(), 0, EROFS);
    StdoutCapture capture;
    int status = -1;
    {
        ScopedFileSystemCalls calls(drive.calls());
        status = SorvaneCLI::runBackup({.autoYes = true});
    }
    const QString output = capture.finish();
    QCOMPARE(status, exitCode);
    ending.replace("@", machineFolder());
    QVERIFY2(output.endsWith(ending), qPrintable(output));
}

// The drive is mounted at a folder that stays when it is not: once it is gone, the backup and
// the preflight stop and write nothing beneath; the same folder chosen again is backed up to.
void tst_BackupCommand::aDriveThatIsNotConnected()
{
    configure(false);
    const QString dest = m_root + "/dest";
    const OwnMounts trial([&](QString *whyNot) {
        // Room for the copy and the preflight's margin.
        if (!OwnMounts::mountSmallDisk(dest, whyNot, 2LL * 1000 * 1000 * 1000))
            return QByteArray();
        QByteArray answer = answerLine(runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart));
        ::umount2(QFile::encodeName(dest).constData(), MNT_DETACH);
        answer += answerLine(runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart));
        answer +=
            QByteArray::number(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size())
            + '\n';
        answer += answerLine(runSorvaneForked({"preflight"}, ForkedErrors::apart));
        answer += answerLine(runSorvaneForked({"config", "--dest", dest}, ForkedErrors::apart));
        answer += answerLine(runSorvaneForked({"preflight"}, ForkedErrors::apart));
        return answer;
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QList<QByteArray> lines = trial.answer().split('\n');
    QVERIFY2(lines.size() >= 6, trial.answer().constData());
    QVERIFY2(lines.at(0).startsWith("0|"), lines.at(0).constData());
    const QByteArray missing = "The backup drive seems not to be connected: \"" + QFile::encodeName(dest)
                               + "\" now lies on another drive than the last backup, and the last backup is not there. "
                                 "Connect the drive, or choose the folder again as the destination to back up there.";
    QVERIFY2(lines.at(1).startsWith("4|") && lines.at(1).contains("  - " + missing + "|Backup aborted."),
             lines.at(1).constData());
    QCOMPARE(lines.at(2), QByteArray("0")); // nothing written beneath the drive's folder
    QVERIFY2(lines.at(3).startsWith("4|") && lines.at(3).contains(missing), lines.at(3).constData());
    QVERIFY2(lines.at(4).startsWith("0|"), lines.at(4).constData());
    QVERIFY2(lines.at(5).startsWith("0|Preflight passed."), lines.at(5).constData());
}

// The drive takes the copy into memory and fails to store it (its image lies on a disk too small
// for it): the run flushes the drive before it counts, so it fails, and the last backup's time
// stays.
void tst_BackupCommand::aDriveThatDoesNotStoreWhatItTook()
{
    const QString source = m_root + "/video";
    QVERIFY(TestFiles::write(source + "/film.mov", QByteArray(96 * 1024 * 1024, 'v')));
    const auto removeSource = qScopeGuard([&] { QDir(source).removeRecursively(); });
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(source)};
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 86400, Qt::UTC);
    config.lastBackupTime = earlier;
    QVERIFY(writeConfig(m_home, config));
    const QString dest = m_root + "/dest";
    const QString backing = m_root + "/backing";
    QVERIFY(TestFiles::makeDir(backing));
    const auto removeBacking = qScopeGuard([&] { QDir(backing).removeRecursively(); });
    const OwnMounts trial([&](QString *whyNot) {
        // Room for the copy and the preflight's margin, on a backing store of a fraction of it.
        if (!OwnMounts::mountDriveThatLosesWrites(dest, backing, 1500LL * 1024 * 1024, 48LL * 1024 * 1024, whyNot))
            return QByteArray();
        const QByteArray answer = answerLine(runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart));
        ::umount2(QFile::encodeName(dest).constData(), MNT_DETACH);
        return answer;
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    // What the drive says depends on when it gave up: at the flush, or at a write (of the copy or
    // of the run's own record) once its journal was aborted. It is the drive's failure either way.
    QVERIFY2(trial.answer().startsWith("5|") && trial.answer().contains("|Backup failed: The backup drive "),
             trial.answer().constData());
    const auto saved = readConfig(m_home);
    QVERIFY(saved && saved->lastReport);
    QCOMPARE(saved->lastBackupTime, std::optional<QDateTime>(earlier));
    QCOMPARE(BackupOutcome::of(*saved->lastReport), BackupOutcome::Kind::failed);
}

void tst_BackupCommand::aDriveUnpluggedWhileTheToolAsks_data()
{
    QTest::addColumn<bool>("folderRemoved"); // the mount folder went with the drive
    QTest::newRow("its mount folder left") << false;
    QTest::newRow("its mount folder removed") << true;
}

// The check passed and the tool asks about a missing folder; meanwhile the drive is unmounted.
// Answered "y", the run looks at the drive again before its first write: nothing lands on the
// disk beneath, no folder is made in the drive's place, and the run fails in the check's words.
void tst_BackupCommand::aDriveUnpluggedWhileTheToolAsks()
{
    QFETCH(bool, folderRemoved);
    configure(true);
    const QString dest = m_root + "/dest";
    const OwnMounts trial([&](QString *whyNot) {
        if (!OwnMounts::mountSmallDisk(dest, whyNot, 2LL * 1000 * 1000 * 1000))
            return QByteArray();
        QByteArray answer = answerLine(runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart));
        const auto unplug = [&] {
            ::umount2(QFile::encodeName(dest).constData(), MNT_DETACH);
            if (folderRemoved)
                ::rmdir(QFile::encodeName(dest).constData());
        };
        answer += answerLine(runSorvaneAnswering({"backup"}, "Continue with backup? [y/N] ", unplug, "y\n"));
        answer += QFileInfo::exists(dest) ? QByteArray::number(
                      QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size())
                                          : QByteArray("gone");
        return answer + '\n';
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QList<QByteArray> lines = trial.answer().split('\n');
    QVERIFY2(lines.size() >= 3, trial.answer().constData());
    QVERIFY2(lines.at(0).startsWith("0|"), lines.at(0).constData());
    const QByteArray where = folderRemoved ? "\" is not there." : "\" now lies on another drive than the last backup";
    QVERIFY2(lines.at(1).startsWith("5|") && lines.at(1).contains("Continue with backup? [y/N] ")
                 && lines.at(1).contains("|Backup failed: The backup drive seems not to be connected: \""
                                         + QFile::encodeName(dest) + where),
             lines.at(1).constData());
    QCOMPARE(lines.at(2), folderRemoved ? QByteArray("gone") : QByteArray("0"));
    // The run that did back up stays the last backup.
    const auto saved = readConfig(m_home);
    QVERIFY(saved && saved->lastBackupTime && saved->lastReport);
    QCOMPARE(BackupOutcome::of(*saved->lastReport), BackupOutcome::Kind::completedWithWarnings);
}

// A drive with room for one copy and the margin: the second backup writes every file in place of
// its earlier copy, and runs; a file too many for the drive still stops it.
void tst_BackupCommand::aSecondBackupOntoADriveThatHoldsOneCopy()
{
    const QString source = m_root + "/photos";
    QVERIFY(TestFiles::write(source + "/a.jpg", QByteArray(1000000, 'a')));
    QVERIFY(TestFiles::write(source + "/b.jpg", QByteArray(1000000, 'b')));
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(source)};
    QVERIFY(writeConfig(m_home, config));
    const QString dest = m_root + "/dest";
    const OwnMounts trial([&](QString *whyNot) {
        // The copy and the margin, and a megabyte more.
        if (!OwnMounts::mountSmallDisk(dest, whyNot, 1003000000))
            return QByteArray();
        QByteArray answer = answerLine(runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart));
        answer += answerLine(runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart));
        TestFiles::write(source + "/c.jpg", QByteArray(3000000, 'c'));
        answer += answerLine(runSorvaneForked({"preflight"}, ForkedErrors::apart));
        QFile::remove(source + "/c.jpg");
        return answer;
    });
    QFile::remove(source + "/c.jpg");
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QList<QByteArray> lines = trial.answer().split('\n');
    QVERIFY2(lines.size() >= 3, trial.answer().constData());
    QVERIFY2(lines.at(0).startsWith("0|") && lines.at(0).endsWith("Backup completed successfully.|"),
             lines.at(0).constData());
    QVERIFY2(lines.at(1).startsWith("0|") && lines.at(1).endsWith("Backup completed successfully.|"),
             lines.at(1).constData());
    QVERIFY2(lines.at(2).startsWith("4|") && lines.at(2).contains("  - Not enough space. Required: ~"),
             lines.at(2).constData());
}

void tst_BackupCommand::signalCancelsTheRun_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("inAScript"); // Ctrl-C typed while a shell script runs the tool
    QTest::newRow("Ctrl-C") << int(SIGINT) << false;
    QTest::newRow("kill") << int(SIGTERM) << false;
    QTest::newRow("terminal closed") << int(SIGHUP) << false;
    QTest::newRow("Ctrl-C in a script") << int(SIGINT) << true;
}

// A signal stops the run the way the window's Cancel does: the run ends at the next file,
// leaves its manifest, report and record, says it was cancelled, and then ends the tool by the
// signal itself, so that a script that ran the tool stops there as well.
void tst_BackupCommand::signalCancelsTheRun()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, inAScript);
    const QString bulk = m_root + "/many";
    constexpr int kFiles = 30000;
    if (!QFileInfo::exists(bulk + "/done")) {
        for (int i = 0; i < kFiles; ++i)
            QVERIFY(TestFiles::write(bulk + QStringLiteral("/d%1/f%2.txt").arg(i / 500).arg(i), "x"));
        QVERIFY(TestFiles::makeDir(bulk + "/done"));
    }
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(bulk)};
    // A backup made before: a stopped run is not one, so its time stays the last backup's.
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 86400, Qt::UTC);
    config.lastBackupTime = earlier;
    QVERIFY(writeConfig(m_home, config));
    QVERIFY(ActivityStore::shared().clear());

    PtySession tty;
    if (inAScript) {
        const QString bash = QStandardPaths::findExecutable("bash");
        if (bash.isEmpty())
            QSKIP("no bash to run the script");
        QVERIFY(tty.startProgram(bash, {"-c", "'" SORVANE_CLI_PATH "' backup --yes; echo \"next $?\""}));
    } else {
        QVERIFY(tty.start({"backup", "--yes"}));
    }
    // Once files are being copied, the signal comes.
    QVERIFY2(tty.waitForMatch(QRegularExpression("\r\\[ [1-9]"), 60000).hasMatch(), tty.output().constData());
    if (inAScript)
        tty.type("\x03");
    else
        tty.sendSignal(signalNumber);
    QVERIFY(tty.waitForExit(60000));
    const QString text = QString::fromUtf8(tty.output());

    QCOMPARE(tty.terminatingSignal(), signalNumber);
    QVERIFY2(!text.contains("next"), qPrintable(text.right(400)));
    QVERIFY2(QRegularExpression("\n\nFinishing...\nBackup cancelled. \\d+ files were copied before it stopped.\n")
                 .match(text)
                 .hasMatch(),
             qPrintable(text.right(400)));
    const auto saved = readConfig(m_home);
    QVERIFY(saved && saved->lastReport);
    QVERIFY(saved->lastReport->filesCopied < kFiles);
    QCOMPARE(saved->lastReport->errors.last(), QString("Backup cancelled: not every file was copied."));
    QCOMPARE(saved->lastBackupTime, std::optional<QDateTime>(earlier));
    QVERIFY(QFileInfo(machineFolder() + "/Latest/recovery-manifest.json").isFile());
    QCOMPARE(QDir(machineFolder() + "/Reports").entryList(QDir::Files).size(), 2);

    const CliRun status = runSorvane({"status"});
    QVERIFY2(status.text().contains(" Date:   " + Platform::DateText::mediumDateShortTime(earlier) + "\n\nLast Run:\n"),
             qPrintable(status.text()));
    QVERIFY2(status.text().contains("\n Status: Cancelled\n"), qPrintable(status.text()));
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().kind, ActivityEntry::Kind::backup);
    QCOMPARE(log.first().title, QString("Backup cancelled"));
    QCOMPARE(log.first().itemCount, saved->lastReport->filesCopied);
}

void tst_BackupCommand::signalWhileWaitingForTheCopysLockCancels_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("kill") << int(SIGTERM);
}

// A signal that comes while the run waits for another program, stuck while it tidies the copy,
// stops the run before it starts: that is a cancel, told and logged as one, as a signal during
// the copy is, and the tool ends by the signal.
void tst_BackupCommand::signalWhileWaitingForTheCopysLockCancels()
{
    QFETCH(int, signalNumber);
    configure(false);
    const QString latest = BackupPlace(m_root + "/dest").latest();
    QVERIFY(TestFiles::makeDir(latest));
    const StoppedHolder holder(StoppedHolder::Lock::folder, latest);
    QVERIFY2(holder.isHolding(), qPrintable(holder.whyNot()));
    QVERIFY(ActivityStore::shared().clear());

    PtySession tty;
    QVERIFY(tty.start({"backup", "--yes"}));
    QTRY_VERIFY_WITH_TIMEOUT(tty.catches(signalNumber), 20000);
    tty.sendSignal(signalNumber);
    QVERIFY2(tty.waitForExit(20000), tty.output().constData());
    const QString text = QString::fromUtf8(tty.output());
    QCOMPARE(tty.terminatingSignal(), signalNumber);
    const QString why = "A signal came while waiting for the lock on the folder \"" + latest
                        + "\"; the backup did not start.";
    QVERIFY2(text.endsWith("\n\nFinishing...\nBackup cancelled: " + why + "\n"), qPrintable(text.right(400)));
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().title, QString("Backup cancelled"));
    QCOMPARE(log.first().detail, why);
    const auto config = readConfig(m_home);
    QVERIFY(config && !config->lastReport && !config->lastBackupTime);
}

// A run killed outright, with no chance to tidy up, leaves under every name it gave either what
// stood there or the whole copy, never a part of one; the next run takes away what it left
// half-done and completes.
void tst_BackupCommand::aKilledRunLeavesNothingTorn()
{
    const QString big = m_root + "/big";
    constexpr int kFiles = 200;
    const auto content = [](int i) { return QByteArray(256 * 1024, char('a' + i % 26)) + QByteArray::number(i); };
    if (!QFileInfo::exists(big + "/f199.bin")) {
        for (int i = 0; i < kFiles; ++i)
            QVERIFY(TestFiles::write(big + QStringLiteral("/f%1.bin").arg(i), content(i)));
    }
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(big)};
    QVERIFY(writeConfig(m_home, config));

    PtySession tty;
    QVERIFY(tty.start({"backup", "--yes"}));
    QVERIFY2(tty.waitForMatch(QRegularExpression("\r\\[ [1-9]"), 60000).hasMatch(), tty.output().constData());
    tty.sendSignal(SIGKILL);
    QVERIFY(tty.waitForExit(60000));
    QCOMPARE(tty.terminatingSignal(), SIGKILL);

    const QString copy = machineFolder() + "/Latest/Personal Files/big";
    const auto copiedWhole = [&](int *named) {
        *named = 0;
        for (const QString &name : QDir(copy).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
            const int i = name.mid(1, name.indexOf('.') - 1).toInt();
            if (TestFiles::read(copy + '/' + name) != content(i))
                return false;
            ++*named;
        }
        return true;
    };
    int named = 0;
    QVERIFY(copiedWhole(&named));

    const CliRun again = runSorvane({"backup", "--yes"});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(copiedWhole(&named));
    QCOMPARE(named, kFiles);
    QCOMPARE(QDir(copy).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), kFiles);
    // Nor is anything left of what the killed run had not yet named.
    QCOMPARE(QDir(copy + "/..").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"big"});
}

// A kill that comes once every file is copied, while the run is being recorded, stops nothing:
// the run is recorded and told as completed, and the kill is named as what ends the tool.
void tst_BackupCommand::signalAfterTheLastFileLeavesACompletedRun()
{
    configure(false);
    // The run is recorded under the configuration's lock: held here, it keeps the tool at that
    // step until the kill has been taken.
    QLockFile lock(configPath(m_home) + ".lock");
    QVERIFY(lock.tryLock());
    PtySession tty;
    QVERIFY(tty.start({"backup", "--yes"}));
    QVERIFY2(tty.waitFor("\n\nFinishing...\n", 1, 60000), tty.output().constData());
    tty.sendSignal(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!tty.signalPending(SIGTERM), 10000);
    lock.unlock();
    QVERIFY(tty.waitForExit(30000));
    const QString text = QString::fromUtf8(tty.output());

    QCOMPARE(tty.terminatingSignal(), SIGTERM);
    QVERIFY2(text.endsWith("\n\nFinishing...\nBackup completed successfully.\n"
                           "Note: SIGTERM came after the backup had completed; the tool ends by it.\n"),
             qPrintable(text.right(400)));
    const auto saved = readConfig(m_home);
    QVERIFY(saved && saved->lastReport);
    QVERIFY(saved->lastReport->errors.isEmpty());
    QCOMPARE(saved->lastReport->filesCopied, 3);
    const CliRun status = runSorvane({"status"});
    QVERIFY2(status.text().contains(" Status: Completed\n"), qPrintable(status.text()));
}

// In the menu, Ctrl-C stops a run, not the session: one that comes once every file is copied
// stops nothing and ends nothing, and the note says no more than that.
void tst_BackupCommand::controlCAfterTheLastFileInTheMenuEndsNothing()
{
    configure(false);
    QLockFile lock(configPath(m_home) + ".lock");
    QVERIFY(lock.tryLock());
    PtySession tty;
    QVERIFY(tty.start({}));
    QVERIFY(tty.waitFor("--- Sorvane ---"));
    tty.type("\r"); // the first option: a backup
    QVERIFY2(tty.waitFor("\n\nFinishing...\n", 1, 60000), tty.output().constData());
    tty.sendSignal(SIGINT);
    QTRY_VERIFY_WITH_TIMEOUT(!tty.signalPending(SIGINT), 10000);
    lock.unlock();
    QVERIFY2(tty.waitFor("Press Enter to return to menu...", 1, 30000), tty.output().constData());
    const QString text = QString::fromUtf8(tty.output());
    QVERIFY2(text.contains("Backup completed successfully.\nNote: SIGINT came after the backup had completed.\n"),
             qPrintable(text.right(400)));
    QVERIFY2(!text.contains("ends by it"), qPrintable(text.right(400)));
    tty.type("\n");
    QVERIFY(tty.waitFor("--- Sorvane ---", 2));
    tty.type("q");
    QVERIFY(tty.waitForExit());
    QCOMPARE(tty.exitCode(), 0);
}

// Another mount inside the copy shows someone else's files under the copy's names: the run
// writes nothing into it, replaces nothing there, and says so once.
void tst_BackupCommand::mountsInTheCopyAreLeftAlone_data()
{
    QTest::addColumn<QString>("shown"); // a user's folder ("folder"), a user's file ("file"), a small disk ("disk")
    QTest::addColumn<QString>("at");    // below the machine's folder
    QTest::addColumn<qint64>("copied"); // of Work's three files; -1: the run cannot make its folders
    const QString work = "Latest/Personal Files/Work";
    QTest::newRow("a user's folder as the source's folder in the copy") << "folder" << work << qint64(0);
    QTest::newRow("a user's folder as a subfolder of the copy") << "folder" << work + "/sub" << qint64(1);
    QTest::newRow("another file system as a subfolder of the copy") << "disk" << work + "/sub" << qint64(1);
    QTest::newRow("a user's folder as Personal Files") << "folder"
                                                       << "Latest/Personal Files" << qint64(0);
    QTest::newRow("a user's file as a file of the copy") << "file" << work + "/a.txt" << qint64(2);
    QTest::newRow("a user's folder as Latest") << "folder"
                                               << "Latest" << qint64(-1);
    QTest::newRow("another file system as Reports") << "disk"
                                                    << "Reports" << qint64(-1);
}

void tst_BackupCommand::mountsInTheCopyAreLeftAlone()
{
    QFETCH(QString, shown);
    QFETCH(QString, at);
    QFETCH(qint64, copied);
    if (shown != "disk" && !SORVANE_LINUX_CALLS)
        QSKIP("a bind mount of the same file system is told apart only by the system's mount identities");
    const QString work = m_root + "/Work";
    QVERIFY(TestFiles::write(work + "/a.txt", "a"));
    QVERIFY(TestFiles::write(work + "/sub/b.txt", "b"));
    QVERIFY(TestFiles::write(work + "/sub/deeper/c.txt", "c"));
    const QString user = m_home.path() + "/Important";
    QVERIFY(QDir(user).removeRecursively());
    QVERIFY(TestFiles::write(user + "/a.txt", "the user's a"));
    QVERIFY(TestFiles::write(user + "/b.txt", "the user's b"));
    const QString machine = m_root + "/dest/Sorvane/" + BackupPlace::machineFolderName(Platform::machineName());
    const QString mountPoint = machine + '/' + at;
    QVERIFY(shown == "file" ? TestFiles::write(mountPoint, "an older copy") : TestFiles::makeDir(mountPoint));
    AppConfiguration config;
    config.selectedDestination = destinationAt(m_root + "/dest");
    config.customSources = {sourceAt(work)};
    QVERIFY(writeConfig(m_home, config));

    const OwnMounts trial([&](QString *whyNot) {
        if (shown == "disk" ? !OwnMounts::mountSmallDisk(mountPoint, whyNot)
                            : !OwnMounts::bind(shown == "file" ? user + "/a.txt" : user, mountPoint, whyNot))
            return QByteArray();
        const CliRun run = runSorvaneForked({"backup", "--yes"}, ForkedErrors::apart);
        // What the mount shows after the run: a small disk goes with the trial.
        const QStringList onDisk =
            shown == "disk" ? QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                            : QStringList();
        return QByteArray::number(run.exitCode) + '\n' + onDisk.join('|').toUtf8() + '\n' + run.output;
    });
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QString exitCode = QString::fromUtf8(trial.answer()).section('\n', 0, 0);
    const QString onDisk = QString::fromUtf8(trial.answer()).section('\n', 1, 1);
    const QString output = QString::fromUtf8(trial.answer()).section('\n', 2);

    // The user's files are as they were, and nothing was added to them or to the disk.
    QCOMPARE(QDir(user).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(TestFiles::read(user + "/a.txt"), QByteArray("the user's a"));
    QCOMPARE(TestFiles::read(user + "/b.txt"), QByteArray("the user's b"));
    QCOMPARE(onDisk, QString());
    if (copied < 0) {
        QCOMPARE(exitCode, QString("5"));
        QVERIFY2(output.endsWith("Could not create backup folders: " + mountPoint
                                 + " is a mount point: nothing is written into another file system or a folder "
                                   "mounted there\n"),
                 qPrintable(output));
        return;
    }
    const auto saved = readConfig(m_home);
    QVERIFY2(saved && saved->lastReport, qPrintable(output));
    QCOMPARE(saved->lastReport->errors, QStringList{BackupRunner::mountLeftAloneText(QFile::encodeName(mountPoint))});
    QCOMPARE(saved->lastReport->filesCopied, copied);
    // What belongs below the mount is not in the backup: the run is no backup, and says why.
    QCOMPARE(exitCode, QString("5"));
    QCOMPARE(BackupOutcome::of(*saved->lastReport), BackupOutcome::Kind::failed);
    QVERIFY2(output.contains("Backup failed: " + BackupRunner::mountLeftAloneText(QFile::encodeName(mountPoint))),
             qPrintable(output));
    if (shown == "file")
        QCOMPARE(TestFiles::read(mountPoint), QByteArray("an older copy"));
    if (copied > 0)
        QCOMPARE(TestFiles::read(machine + "/Latest/Personal Files/Work/sub/deeper/c.txt").isEmpty(),
                 at.endsWith("sub"));
}

QTEST_GUILESS_MAIN(tst_BackupCommand)
#include "tst_BackupCommand.moc"
