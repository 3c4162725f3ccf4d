#include "../ViewTesting.h"
#include "AppStateTesting.h"
#include "FullDisk.h"
#include "Models/ActivityEntry.h"
#include "Platform/Locks/LockWait.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"
#include "State/ActivityRecorder.h"
#include "State/AlertTexts.h"
#include "State/AppState.h"
#include "State/StoreRetry.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include <QtTest>

using namespace AppStateTesting;
using ViewTesting::enabledNames;
using S = Screen;

// The engine's end of a run: the report, the time of the last backup, the alerts and the log's entry.
class tst_RunRecording : public QObject, private StoredState
{
    Q_OBJECT

private slots:
    void cleanup() { Platform::LockWait::setForTesting(0); }

    void init() { emptyStores(); }

    void finishedRunIsRecorded_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("alertMessage"); // empty: no alert
        QTest::addColumn<bool>("isBackup");        // the run's end becomes the last backup time
        const QString failed = "No file was copied; 3 items could not be backed up.";
        QTest::newRow("clean") << 0 << false << qint64(120) << "Backup completed"
                               << "" << true;
        QTest::newRow("three errors") << 3 << false << qint64(120) << "Backup completed with warnings"
                                      << "3 file(s) were skipped. View the report for details." << true;
        // The runner's own notice is the report's only error: still not a completed backup.
        QTest::newRow("cancelled") << 0 << true << qint64(120) << "Backup cancelled"
                                   << "Not every file was copied. View the report for details." << false;
        QTest::newRow("cancelled with errors") << 2 << true << qint64(120) << "Backup cancelled"
                                               << "Not every file was copied. View the report for details." << false;
        QTest::newRow("cancelled before the first file")
            << 0 << true << qint64(0) << "Backup cancelled"
            << "Not every file was copied. View the report for details." << false;
        QTest::newRow("nothing copied") << 3 << false << qint64(0) << "Backup failed"
                                        << failed + " View the report for details." << false;
    }
    void finishedRunIsRecorded()
    {
        QFETCH(int, errors);
        QFETCH(bool, cancelled);
        QFETCH(qint64, files);
        QFETCH(QString, title);
        QFETCH(QString, alertMessage);
        QFETCH(bool, isBackup);
        // A backup made three days before.
        const QDateTime earlier = utc("2026-12-11T08:00:00Z");
        AppConfiguration before;
        before.lastBackupTime = earlier;
        QVERIFY(BackupConfigStore::shared().save(before));
        AppState state;
        state.startBackup(); // leaves "No Destination Selected", which a clean run clears
        QCOMPARE(state.alerts().size(), 1);
        BackupReport r = report(utc("2026-12-14T12:00:00Z"), errors, files, files == 0 ? 0 : 3'500'000);
        if (cancelled)
            r.errors << BackupRunner::cancelledText();
        // The engine's own last step: the report, then isRunning false.
        state.engine()->setRunning(true);
        if (cancelled)
            state.engine()->cancel();
        state.engine()->setLastReport(r);
        state.engine()->setRunning(false);
        QTRY_VERIFY(state.lastReport().has_value());

        QCOMPARE(state.lastReport()->id, r.id);
        const QDateTime lastBackup = isBackup ? r.completedAt : earlier;
        QCOMPARE(state.lastBackupTime(), std::optional<QDateTime>(lastBackup));
        if (alertMessage.isEmpty()) {
            QVERIFY(state.alerts().isEmpty());
        } else {
            QCOMPARE(state.alerts().size(), 1);
            QCOMPARE(state.alerts().first().title, title);
            QCOMPARE(state.alerts().first().message, alertMessage);
            QCOMPARE(state.alerts().first().severity,
                     title == "Backup failed" ? RiskAlert::Severity::high : RiskAlert::Severity::medium);
        }
        // The log's entry is asked for after the save, on the same writer: once it is there, so is
        // the save.
        QTRY_COMPARE(ActivityStore::shared().load().size(), 1);
        const AppConfiguration saved = savedConfig();
        QVERIFY(saved.lastReport);
        QCOMPARE(saved.lastReport->id, r.id);
        QCOMPARE(saved.lastBackupTime, std::optional<QDateTime>(lastBackup));
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.first().kind, ActivityEntry::Kind::backup);
        QCOMPARE(log.first().title, title);
        if (title == "Backup failed") // the alert's reason, the same words
            QCOMPARE(log.first().detail, alertMessage.section(" View", 0, 0));
        QCOMPARE(log.first().itemCount, files);
        if (files > 0) {
            QCOMPARE(log.first().detail, QStringLiteral("120 files \u00B7 3.5 MB"));
            QCOMPARE(log.first().bytesAffected, 3'500'000);
        }

        // What the run left to say is said again after a restart, until the next run.
        AppState restarted;
        QCOMPARE(restarted.lastBackupTime(), std::optional<QDateTime>(lastBackup));
        QCOMPARE(restarted.alerts().size(), alertMessage.isEmpty() ? 0 : 1);
        if (!alertMessage.isEmpty())
            QCOMPARE(restarted.alerts().first().message, alertMessage);
    }

    // A run the command-line tool makes while the window is open raises its alert at once, in
    // place of the earlier run's, as a run of the window's own does.
    void aRunOfTheToolRaisesItsAlertAtOnce_data()
    {
        using K = BackupProblem::Kind;
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QList<K>>("kinds");
        QTest::addColumn<QString>("title"); // empty: no alert
        QTest::addColumn<QString>("message");
        const QString reason = "The recovery manifest could not be written: Read-only file system.";
        QTest::newRow("failed") << QStringList{"Manifest write failed: Cannot write \"/m\": Read-only file system"}
                                << QList<K>{K::manifestNotWritten} << "Backup failed"
                                << reason + " View the report for details.";
        QTest::newRow("cancelled") << QStringList{BackupRunner::cancelledText()} << QList<K>{K::cancelled}
                                   << "Backup cancelled"
                                   << "Not every file was copied. View the report for details.";
        QTest::newRow("completed") << QStringList{} << QList<K>{} << ""
                                   << "";
    }
    void aRunOfTheToolRaisesItsAlertAtOnce()
    {
        QFETCH(QStringList, errors);
        QFETCH(QList<BackupProblem::Kind>, kinds);
        QFETCH(QString, title);
        QFETCH(QString, message);
        AppConfiguration before;
        before.lastReport = report(utc("2026-12-11T08:00:00Z"), 2);
        before.lastBackupTime = before.lastReport->completedAt;
        QVERIFY(BackupConfigStore::shared().save(before));
        AppState state;
        QCOMPARE(state.alerts().size(), 1);
        QCOMPARE(state.alerts().first().title, QStringLiteral("Backup completed with warnings"));

        BackupReport run = report(utc("2026-12-14T12:00:00Z"));
        run.errors = errors;
        run.errorKinds = kinds;
        if (!kinds.isEmpty() && kinds.first() == BackupProblem::Kind::manifestNotWritten)
            run.failureReason = "The recovery manifest could not be written: Read-only file system.";
        QVERIFY(BackupConfigStore::shared().recordRun(run, BackupConfigStore::shared().loadSettings()));
        QTRY_VERIFY(state.lastReport() && state.lastReport()->id == run.id);
        QCOMPARE(state.alerts().size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            QCOMPARE(state.alerts().first().title, title);
            QCOMPARE(state.alerts().first().message, message);
        }
    }

    // The alert of a run with warnings counts its skipped files as the report lists them: the
    // run's other warnings are no skipped files.
    void warningAlertCountsTheSkippedFiles_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("message");
        const QString link = "Removed link: /v/Latest/x (pointed to /etc)";
        QTest::newRow("skipped files and a removed link") << QStringList{"Skip a: denied", link, "Skip b: denied"}
                                                          << "2 file(s) were skipped. View the report for details.";
        QTest::newRow("a pipe left out") << QStringList{"Skip fifo: Not a regular file"}
                                         << "1 file(s) were skipped. View the report for details.";
        QTest::newRow("a removed link alone") << QStringList{link} << "1 warning(s). View the report for details.";
    }
    void warningAlertCountsTheSkippedFiles()
    {
        QFETCH(QStringList, errors);
        QFETCH(QString, message);
        BackupReport run = report(utc("2026-12-14T12:00:00Z"));
        run.errors = errors;
        const std::optional<RiskAlert> alert = AlertTexts::runAlert(BackupOutcome::of(run), run);
        QVERIFY(alert);
        QCOMPARE(alert->title, QStringLiteral("Backup completed with warnings"));
        QCOMPARE(alert->message, message);
    }

    // A run that could not make its folders leaves no report, but says why until the next run.
    void failedRunLeavesItsReason()
    {
        AppState state;
        const QString reason = "Could not create backup folders: Permission denied";
        state.engine()->setRunning(true);
        state.engine()->setLastError(reason);
        state.engine()->setRunning(false);
        QTRY_COMPARE(state.alerts().size(), 1);
        QCOMPARE(state.alerts().first().title, QStringLiteral("Backup failed"));
        QCOMPARE(state.alerts().first().message, reason);
        QCOMPARE(state.alerts().first().severity, RiskAlert::Severity::high);
        QVERIFY(!state.lastReport());
        QVERIFY(!savedConfig().lastReport);
        QTRY_COMPARE(ActivityStore::shared().load().size(), 1);
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.first().kind, ActivityEntry::Kind::backup);
        QCOMPARE(log.first().title, QStringLiteral("Backup failed"));
        QCOMPARE(log.first().detail, reason);
        QCOMPARE(log.first().itemCount, 0);

        // The next run takes the reason away as it starts.
        state.engine()->setRunning(true);
        QTRY_VERIFY(state.alerts().isEmpty());
    }

    // A run that ends while another program holds config.json's lock past the wait's bound is
    // shown as not recorded yet, and recorded, its time with it, once the lock goes: the tool's
    // status then shows it.
    void aRunEndedWhileTheLockIsHeldIsRecordedOnceItGoes()
    {
        const QDateTime earlier = utc("2026-12-11T08:00:00Z");
        AppConfiguration before;
        before.lastBackupTime = earlier;
        QVERIFY(BackupConfigStore::shared().save(before));
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings());
        auto holder = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, configPath() + ".lock");
        QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
        Platform::LockWait::setForTesting(200);

        const BackupReport r = report(utc("2026-12-14T12:00:00Z"));
        state.engine()->setRunning(true);
        state.engine()->setLastReport(r);
        state.engine()->setRunning(false);
        QTRY_VERIFY(state.isLastRunUnrecorded());
        QCOMPARE(state.lastBackupTime(), std::optional<QDateTime>(r.completedAt));
        QCOMPARE(savedConfig().lastBackupTime, std::optional<QDateTime>(earlier));

        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLastRunUnrecorded(), 2 * StoreRetry::kLongestPauseMs);
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.lastBackupTime, std::optional<QDateTime>(r.completedAt));
        QVERIFY(saved.lastReport);
        QCOMPARE(saved.lastReport->id, r.id);
    }

    // The log's entry of a run that could not be written (a full disk, another program keeping
    // the log's lock past the wait's bound) is kept, and written once the log can take it,
    // without another entry to carry it.
    void aLogEntryThatCouldNotBeWrittenIsWrittenLater_data()
    {
        QTest::addColumn<bool>("lockHeld"); // else the disk is full
        QTest::newRow("a full disk") << false;
        QTest::newRow("the log's lock held") << true;
    }
    void aLogEntryThatCouldNotBeWrittenIsWrittenLater()
    {
        QFETCH(bool, lockHeld);
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings());
        std::unique_ptr<FullDisk> full;
        std::unique_ptr<StoppedHolder> holder;
        if (lockHeld) {
            holder = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile,
                                                     ActivityStore::shared().filePath() + ".lock");
            QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
            Platform::LockWait::setForTesting(200);
        } else {
            full = std::make_unique<FullDisk>(FullDisk::Kind::failingWrites);
            QVERIFY(full->fill());
        }
        const QString reason = "Could not create backup folders: Permission denied";
        state.engine()->setRunning(true);
        state.engine()->setLastError(reason);
        state.engine()->setRunning(false);
        QTRY_COMPARE(ActivityRecorder::keptCount(), 1);
        QVERIFY(ActivityStore::shared().load().isEmpty());

        full.reset();
        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ActivityRecorder::keptCount() == 0, 2 * StoreRetry::kLongestPauseMs);
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().detail, reason);
    }

    void realBackupReachesTheStateAndTheLog()
    {
        const QString source = m_home.filePath("Projects");
        QVERIFY(TestFiles::write(source + "/a.txt", "alpha"));
        QVERIFY(TestFiles::write(source + "/sub/b.txt", "beta beta"));
        const QString dest = m_home.filePath("Backups");
        QVERIFY(QDir().mkpath(dest));
        AppState state;
        for (int i = 0; i < state.recommendedFolders().size(); ++i)
            state.setRecommendedFolderEnabled(i, false);
        state.addCustomSource(QUrl::fromLocalFile(source));
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(dest)));
        state.engine()->startBackup(
            BackupJob(state.allEnabledSources(), *state.selectedDestination(), QDateTime::currentDateTimeUtc()));
        QTRY_VERIFY_WITH_TIMEOUT(state.lastReport().has_value(), 10000);
        QCOMPARE(state.lastReport()->filesCopied, 2);
        QVERIFY(state.alerts().isEmpty());
        QTRY_COMPARE(ActivityStore::shared().load().size(), 1);
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.first().title, QStringLiteral("Backup completed"));
        QCOMPARE(log.first().itemCount, 2);
        QCOMPARE(savedConfig().lastReport->id, state.lastReport()->id);
    }
};

QTEST_MAIN(tst_RunRecording)
#include "tst_RunRecording.moc"
