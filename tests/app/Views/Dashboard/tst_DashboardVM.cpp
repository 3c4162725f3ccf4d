/*
 * Tests the dashboard's view model against an AppState whose health and application-list providers
 * can be swapped for PendingCalls, so their answers arrive only when a test gives them. Each test
 * builds a fresh AppState, wraps a DashboardVM around it, then drives the state or its engine
 * directly. It checks the model's changed and progressProgress signals, the screen it selects, its
 * Last Backup card and alerts, and the health call's argument. init deletes the saved
 * configuration first, so no test sees a destination or last backup time saved by another.
 */
#include "Platform/Theme.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Dashboard/DashboardVM.h"

#include "../../PendingCalls.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using S = Screen;

namespace {

// One value per kind of state change the redraw test makes; Q_DECLARE_METATYPE below lets QTest
// carry it in a data column.
enum class Change { destination, customFolder, recommendedFolder, alert, healthScore, appsScanned, runStarts, runEnds };

// A report of a run that starts and ends at the same instant, now, with no error lines; the
// runEnds case gives it to the engine so the run's end has a report to show.
BackupReport finishedReport()
{
    const QDateTime end = QDateTime::currentDateTimeUtc();
    return BackupReport(QUuid::createUuid(), end, end, {}, "/d", "/d/p", 1, 0, 1, {}, "/m");
}

}

// Needed for QTest::addColumn<Change> and QFETCH(Change, ...) to accept the enum.
Q_DECLARE_METATYPE(Change)

class tst_DashboardVM : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

private slots:
    // onlyACompletedRunIsABackup writes a last backup time into this file, so each test starts
    // from none.
    void init() { QFile::remove(BackupConfigStore::shared().configPath()); }

    // Every change of what the screen draws reaches it; one that did not would leave the
    // dashboard showing old figures until something else happened to change.
    void changesThatRedraw_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("destination chosen") << Change::destination;
        QTest::newRow("folder added") << Change::customFolder;
        QTest::newRow("offered folder switched off") << Change::recommendedFolder;
        QTest::newRow("alert raised") << Change::alert;
        QTest::newRow("health score arrives") << Change::healthScore;
        QTest::newRow("application list arrives") << Change::appsScanned;
        QTest::newRow("run starts") << Change::runStarts;
        QTest::newRow("run ends") << Change::runEnds;
    }
    void changesThatRedraw()
    {
        QFETCH(Change, change);
        // Each provider call is recorded and its future held open until the test answers it by
        // index; the health calls also keep the last backup time they were given.
        PendingCalls<HealthScore, std::optional<QDateTime>> health;
        PendingCalls<QList<AppInfo>> apps;
        AppState state;
        state.health()->setProvider(
            [&](const std::optional<QDateTime> &lastBackupTime) { return health.start(lastBackupTime); });
        state.installedApps()->setProvider([&] { return apps.start(); });
        DashboardVM vm(state);
        // appear makes the first request to each provider, exactly one each; that gives the
        // healthScore and appsScanned cases a call 0 to answer.
        vm.appear();
        QCOMPARE(health.calls.size(), 1);
        QCOMPARE(apps.calls.size(), 1);
        // The run must already be going, and the model must have heard of it, before the spy
        // starts; otherwise the signal counted could be the one for the start.
        if (change == Change::runEnds) {
            state.engine()->setRunning(true);
            QCoreApplication::processEvents();
        }
        // Made after all setup, so only the change under test is counted.
        QSignalSpy changed(&vm, &DashboardVM::changed);
        switch (change) {
        case Change::destination:
            state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/d")));
            break;
        case Change::customFolder:
            state.addCustomSource(QUrl::fromLocalFile("/srv/projects"));
            break;
        case Change::recommendedFolder:
            // Flips whatever state the first offered folder has, so the case holds whichever
            // default it starts with.
            state.setRecommendedFolderEnabled(0, !state.recommendedFolders()[0].isEnabled);
            break;
        case Change::alert:
            vm.startBackup();
            break; // no destination: an alert, not a screen
        case Change::healthScore:
            health.answer(0, HealthScore(HealthScore::Grade::a, 95, "detail", 1, 2, 3, 40, 30, 25));
            break;
        case Change::appsScanned:
            apps.answer(0, {});
            break;
        case Change::runStarts:
            state.engine()->setRunning(true);
            break;
        case Change::runEnds:
            // The report is set before the run stops, so the end of the run already finds it.
            state.engine()->setLastReport(finishedReport());
            state.engine()->setRunning(false);
            break;
        }
        // QTRY waits, because the model may pass changes on later rather than at once; a change
        // that never reaches the screen fails when the wait runs out.
        QTRY_VERIFY(changed.size() > 0);
    }

    void actionsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<S>("screen");
        QTest::newRow("Quick Clean") << "quickClean" << S::junkCleaner;
        QTest::newRow("Manage") << "manageFolders" << S::protectedItems;
        QTest::newRow("View Report") << "viewReport" << S::backupReport;
        QTest::newRow("Backup Now, all set") << "startBackup" << S::preflight;
    }
    void actionsOpenTheirScreens()
    {
        QFETCH(QString, action);
        QFETCH(S, screen);
        AppState state;
        // With a destination chosen, startBackup opens the preflight screen instead of raising an
        // alert.
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/d")));
        DashboardVM vm(state);
        using Action = void (DashboardVM::*)();
        // The row's action string picks the member function to call; the QVERIFY catches a
        // mistyped row, for which value() would return a null member pointer.
        const QHash<QString, Action> actions{{"quickClean", &DashboardVM::quickClean},
                                             {"manageFolders", &DashboardVM::manageFolders},
                                             {"viewReport", &DashboardVM::viewReport},
                                             {"startBackup", &DashboardVM::startBackup}};
        QVERIFY(actions.contains(action));
        (vm.*actions.value(action))();
        // Compared as an optional, so a screen left unset also fails.
        QCOMPARE(state.selectedScreen(), std::optional<S>(screen));
    }

    // Only a run that completed is a backup: after a cancelled or failed one, the Last Backup
    // card and the health score still go by the backup made before, beside the run's alert.
    void onlyACompletedRunIsABackup_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("kinds"); // the kinds the run kept, as letters; empty: none kept
        QTest::addColumn<qint64>("copied");
        QTest::addColumn<bool>("isBackup");
        QTest::addColumn<QString>("alert"); // empty: none
        // The copied count alone does not decide: 436 copied with kind "d" is a failed run, 0
        // copied after a skip is a failed run, and 437 copied with a clean-up line of kind "h" is
        // still a backup with no alert.
        QTest::newRow("completed") << QStringList() << "" << qint64(437) << true << QString();
        QTest::newRow("completed with warnings")
            << QStringList{"Skip a: denied"} << "" << qint64(436) << true << "Backup completed with warnings";
        QTest::newRow("cancelled at 424 of 437") << QStringList{"Backup cancelled: not every file was copied."} << ""
                                                 << qint64(424) << false << "Backup cancelled";
        QTest::newRow("cancelled at the start") << QStringList{"Backup cancelled: not every file was copied."} << ""
                                                << qint64(0) << false << "Backup cancelled";
        QTest::newRow("nothing copied") << QStringList{"Skip a: denied"} << "" << qint64(0) << false << "Backup failed";
        QTest::newRow("the drive filled part way")
            << QStringList{"Skip a.bin: No space left on device"} << "d" << qint64(436) << false << "Backup failed";
        QTest::newRow("only the run's own clean-up")
            << QStringList{"Removed 1 leftover temporary file of an interrupted copy from /d/p"} << "h" << qint64(437)
            << true << QString();
    }
    void onlyACompletedRunIsABackup()
    {
        QFETCH(QStringList, errors);
        QFETCH(QString, kinds);
        QFETCH(qint64, copied);
        QFETCH(bool, isBackup);
        QFETCH(QString, alert);
        // now holds whole seconds only; it is also the run's end, which the health provider must
        // receive exactly when the run is a backup.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        // The earlier backup is 3 days and 600 seconds before now, which the card shows as "3 days
        // ago".
        const QDateTime earlier = now.addDays(-3).addSecs(-600);
        AppConfiguration before;
        before.lastBackupTime = earlier;
        // Saved before AppState is built, so the state starts with this as its last backup.
        QVERIFY(BackupConfigStore::shared().save(before));
        PendingCalls<HealthScore, std::optional<QDateTime>> health;
        AppState state;
        state.health()->setProvider(
            [&](const std::optional<QDateTime> &lastBackupTime) { return health.start(lastBackupTime); });
        DashboardVM vm(state);
        // Running, then the report, then stopped: the model sees a run end with this report as its
        // result.
        state.engine()->setRunning(true);
        BackupReport report(QUuid::createUuid(), now.addSecs(-60), now, {}, "/d", "/d/p", copied, 0, 1, errors, "/m");
        for (const QChar letter : kinds)
            report.errorKinds << *BackupProblem::fromLetter(letter);
        state.engine()->setLastReport(report);
        state.engine()->setRunning(false);
        QTRY_VERIFY(state.lastReport());

        // Index 1 is the Last Backup card.
        const DashboardVM::Insight card = vm.insights()[1];
        QCOMPARE(card.value, isBackup ? QStringLiteral("Today") : QStringLiteral("3 days ago"));
        QCOMPARE(card.color, Theme::color(isBackup ? Theme::Color::green : Theme::Color::orange));
        // recalculate asks for a score again; the last call's argument is the backup time the
        // model goes by.
        vm.recalculate();
        QCOMPARE(health.calls.last().argument, std::optional<QDateTime>(isBackup ? now : earlier));
        QCOMPARE(vm.alerts().size(), alert.isEmpty() ? 0 : 1);
        if (!alert.isEmpty())
            QCOMPARE(vm.alerts().first().title, alert);
        QVERIFY(vm.reportRow()); // the run is the last report all the same
        if (isBackup && alert.isEmpty())
            QCOMPARE(vm.reportRow()->symbol, QStringLiteral("checkmark.circle.fill"));
        // Settles the futures still held open before the PendingCalls object is destroyed.
        health.answerRest();
    }

    // The engine reports every copied file; the screen hears of a burst once, with the figures
    // of its end.
    void aBurstOfProgressIsPassedOnOnce()
    {
        AppState state;
        DashboardVM vm(state);
        state.engine()->setRunning(true);
        state.engine()->setTotalEstimate(1000);
        QSignalSpy progress(&vm, &DashboardVM::progressChanged);
        // 500 files of 1000 estimated are counted in a row, without the event loop running in
        // between.
        for (int i = 0; i < 500; ++i)
            state.engine()->incrementCopied(1000, QStringLiteral("file-%1").arg(i));
        // Nothing is passed on while the burst is still going; one signal follows once events run.
        QCOMPARE(progress.size(), 0);
        QTRY_COMPARE(progress.size(), 1);
        QCOMPARE(vm.progress().filesCopied, qint64(500));
        // Once nothing is left waiting to be passed on, the burst has been heard of for good.
        const QList<QTimer *> pending = vm.findChildren<QTimer *>();
        // The model's one QTimer is what holds progress back; once it stops, no second signal may
        // come.
        QCOMPARE(pending.size(), 1);
        QTRY_VERIFY(!pending.first()->isActive());
        QCOMPARE(progress.size(), 1);
        // Ends the run before the state and model are torn down.
        state.engine()->setRunning(false);
    }
};

QTEST_MAIN(tst_DashboardVM)
#include "tst_DashboardVM.moc"
