#include "../PendingCalls.h"
#include "../ViewTesting.h"
#include "AppStateTesting.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "State/AppState.h"
#include "TestHome.h"

#include <QPromise>
#include <QtTest>

#include <stdexcept>

using namespace AppStateTesting;
using ViewTesting::enabledNames;
using S = Screen;

// The health score and the application scan: started only when asked, the newest answer kept.
class tst_AppStateWork : public QObject, private StoredState
{
    Q_OBJECT

private slots:
    void init() { emptyStores(); }

    // Nothing is computed or scanned until a screen asks: a test chooses where the score and
    // the application list come from on the state it made, before any screen is shown.
    void theStateStartsNoWork()
    {
        AppState state;
        QVERIFY(!state.health()->healthScore());
        QVERIFY(!state.installedApps()->isAppScanning());
        // A request waiting for its answer holds a watcher.
        QVERIFY(state.health()->findChildren<QFutureWatcherBase *>().isEmpty());
        QVERIFY(state.installedApps()->findChildren<QFutureWatcherBase *>().isEmpty());
    }

    void newestHealthRequestWins()
    {
        PendingCalls<HealthScore, std::optional<QDateTime>> computations;
        auto score = [](HealthScore::Grade g, qint64 points) {
            return HealthScore(g, points, "detail", 1, 2, 3, 10, 10, 10);
        };
        {
            AppState state;
            state.health()->setProvider(
                [&](const std::optional<QDateTime> &lastBackupTime) { return computations.start(lastBackupTime); });
            state.health()->refreshHealthScore();
            state.health()->refreshHealthScore();
            QCOMPARE(computations.calls.size(), 2);
            computations.answer(1, score(HealthScore::Grade::a, 90)); // the newer one ends first
            computations.answer(0, score(HealthScore::Grade::f, 10)); // the older one ends late
            QTRY_VERIFY(state.health()->healthScore());
            QCoreApplication::processEvents(); // the older answer has come in too
            QCOMPARE(state.health()->healthScore()->points(), 90);
            state.health()->refreshHealthScore();
            QCoreApplication::processEvents();
            QCOMPARE(state.health()->healthScore()->points(), 90); // kept while the next one runs
        }
        // A result that arrives after the state is gone touches nothing.
        computations.answer(2, score(HealthScore::Grade::b, 75));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void appScanRunsOnlyWhenNeeded()
    {
        PendingCalls<QList<AppInfo>> scans;
        AppState state;
        InstalledApps *apps = state.installedApps();
        apps->setProvider([&] { return scans.start(); });
        apps->refreshAppsIfNeeded();
        QVERIFY(apps->isAppScanning());
        apps->refreshAppsIfNeeded(); // already scanning
        QCOMPARE(scans.calls.size(), 1);
        scans.answerLast({});
        QTRY_VERIFY(!apps->isAppScanning());
        apps->refreshAppsIfNeeded(); // nothing found: scans again
        QCOMPARE(scans.calls.size(), 2);
        const AppInfo app(QUuid::createUuid(), "Editor", "org.example.editor",
                          QUrl::fromLocalFile("/Applications/Editor.app"), "1.0", std::nullopt, 0, std::nullopt);
        scans.answerLast({app});
        QTRY_COMPARE(apps->scannedApps().size(), 1);
        QVERIFY(!apps->isAppScanning());
        apps->refreshAppsIfNeeded(); // a list is there
        QCOMPARE(scans.calls.size(), 2);
    }

    // Of two scans that overlap, the later one's list stays, and the scan runs until it is in;
    // a scan that ends after the list is gone touches nothing.
    void newestAppScanWins()
    {
        PendingCalls<QList<AppInfo>> scans;
        const auto named = [](const QString &name) {
            return AppInfo(QUuid::createUuid(), name, "org.example." + name.toLower(),
                           QUrl::fromLocalFile("/Applications/" + name + ".app"), "1.0", std::nullopt, 0, std::nullopt);
        };
        {
            AppState state;
            InstalledApps *apps = state.installedApps();
            apps->setProvider([&] { return scans.start(); });
            apps->scanApps();
            apps->scanApps();
            scans.answer(1, {named("Newer")});
            QTRY_VERIFY(!apps->isAppScanning());
            scans.answer(0, {named("Older"), named("Oldest")});
            QCoreApplication::processEvents();
            QCOMPARE(apps->scannedApps().size(), 1);
            QCOMPARE(apps->scannedApps().first().name(), QString("Newer"));
            QVERIFY(!apps->isAppScanning());
            apps->scanApps();
        }
        scans.answer(2, {named("Late")});
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A scan that ends without a list (cancelled, or failed) still ends, and leaves the list it
    // found before: the application manager's spinner must not turn for ever.
    void appScanEndingWithoutAListEnds_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("cancelled") << false;
        QTest::newRow("failed") << true;
    }
    void appScanEndingWithoutAListEnds()
    {
        QFETCH(bool, fails);
        QPromise<QList<AppInfo>> promise;
        AppState state;
        InstalledApps *apps = state.installedApps();
        const AppInfo found(QUuid::createUuid(), "Editor", "org.example.editor",
                            QUrl::fromLocalFile("/Applications/Editor.app"), "1.0", std::nullopt, 0, std::nullopt);
        apps->setScannedApps({found});
        apps->setProvider([&] { return promise.future(); });
        apps->scanApps();
        QVERIFY(apps->isAppScanning());
        promise.start();
        if (fails)
            promise.setException(std::make_exception_ptr(std::runtime_error("unreadable")));
        else
            promise.future().cancel();
        promise.finish();
        QTRY_VERIFY(!apps->isAppScanning());
        QCOMPARE(apps->scannedApps().size(), 1);
    }
};

QTEST_MAIN(tst_AppStateWork)
#include "tst_AppStateWork.moc"
