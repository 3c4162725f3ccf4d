#include "../ViewTesting.h"
#include "AppStateTesting.h"
#include "FullDisk.h"
#include "Platform/Locks/LockWait.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "State/AppState.h"
#include "State/StoreRetry.h"
#include "State/StoreWriter.h"
#include "State/WindowMoves.h"
#include "StoppedHolder.h"
#include "TestHome.h"

#include <QtTest>

#include <atomic>

using namespace AppStateTesting;
using ViewTesting::enabledNames;
using S = Screen;

Q_DECLARE_METATYPE(StoppedHolder::Lock)

// Every change of the window is saved off its thread, and one that cannot be saved at once is kept.
class tst_AppStateSaving : public QObject, private StoredState
{
    Q_OBJECT

    // Another program, stopped while it holds the configuration's lock file or the data folder's lock.
    std::unique_ptr<StoppedHolder> holdConfigLock(StoppedHolder::Lock lock) const
    {
        return std::make_unique<StoppedHolder>(lock, lock == StoppedHolder::Lock::folder
                                                         ? QFileInfo(configPath()).path()
                                                         : configPath() + ".lock");
    }

private slots:
    void cleanup() { Platform::LockWait::setForTesting(0); }

    void init() { emptyStores(); }

    void everyFolderOrDestinationChangeSaves()
    {
        AppState state;
        const int desktop = 0;
        state.setRecommendedFolderEnabled(desktop, false);
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().enabledRecommendedFolders, (QStringList{"Documents", "Pictures"}));
        state.addCustomSource(QUrl::fromLocalFile("/srv/photos"));
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().customSources.size(), 1);
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/b")));
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().selectedDestination->path(), QStringLiteral("/mnt/b"));
        // Neither the screen nor the onboarding flag is persisted.
        state.navigator()->open(S::settings);
        state.setOnboardingCompleted(true);
        AppState again;
        QCOMPARE(again.selectedScreen(), std::optional<S>(S::dashboard));
        QVERIFY(!again.isOnboardingCompleted());
        QCOMPARE(enabledNames(again), (QStringList{"Documents", "Pictures"}));
    }

    void savingTakesOverANewerBackupOfTheCommandLineTool()
    {
        AppState state;
        // Meanwhile the command-line tool finished a backup and saved its report.
        AppConfiguration cli = savedConfig();
        const BackupReport newer = report(utc("2026-12-13T09:00:00Z"));
        cli.lastReport = newer;
        cli.lastBackupTime = newer.completedAt;
        BackupConfigStore::shared().save(cli);

        state.addCustomSource(QUrl::fromLocalFile("/srv/new"));
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.lastBackupTime, std::optional<QDateTime>(newer.completedAt));
        QVERIFY(saved.lastReport);
        QCOMPARE(saved.lastReport->id, newer.id);
        QCOMPARE(state.lastBackupTime(), std::optional<QDateTime>(newer.completedAt));
        QCOMPARE(saved.customSources.size(), 1);
    }

    // A full disk: the file stays as it was, the window says so, and the change goes with the
    // next save that succeeds.
    void failedSaveRaisesAnAlertAndKeepsTheChange()
    {
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings()); // the start's own save lands first
        const QByteArray before = TestFiles::read(configPath());
        {
            FullDisk full(FullDisk::Kind::failingWrites);
            QVERIFY(full.fill());
            state.addCustomSource(QUrl::fromLocalFile("/srv/pending"));
            QTRY_VERIFY(!state.isSavingSettings());
        }

        QCOMPARE(TestFiles::read(configPath()), before);
        QCOMPARE(state.customSources().size(), 1);
        QCOMPARE(state.alerts().size(), 1);
        QCOMPARE(state.alerts().first().title, QStringLiteral("Settings Not Saved"));
        QVERIFY2(state.alerts().first().message.endsWith(
                     "No space left on device. The change is kept while Sorvane stays open."),
                 qPrintable(state.alerts().first().message));

        state.setRecommendedFolderEnabled(5, true);
        QTRY_VERIFY(!state.isSavingSettings());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.customSources.size(), 1);
        QVERIFY(saved.enabledRecommendedFolders.contains("Music"));
        QVERIFY(state.alerts().isEmpty());
    }

    // Another program stopped while it holds the lock of config.json, or of the folder it lies
    // in: the window goes on drawing and answering while its changes wait, and they land, the
    // latest of them whole, once the lock is free.
    void aHeldLockLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<StoppedHolder::Lock>("lock");
        QTest::newRow("config.json.lock") << StoppedHolder::Lock::lockFile;
        QTest::newRow("the data folder") << StoppedHolder::Lock::folder;
    }
    void aHeldLockLeavesTheWindowAnswering()
    {
        QFETCH(StoppedHolder::Lock, lock);
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings());
        const QByteArray before = TestFiles::read(configPath());
        auto holder = holdConfigLock(lock);
        QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));

        state.setRecommendedFolderEnabled(0, false); // Desktop
        state.setRecommendedFolderEnabled(5, true);  // Music, while the first change waits
        state.setRecommendedFolderEnabled(1, false); // Documents
        QCOMPARE(enabledNames(state), (QStringList{"Pictures", "Music"}));
        QVERIFY(state.alerts().isEmpty());
        // Well within the lock's longest hold, after which the save would give up.
        bool fired = false;
        bool stillWaiting = false;
        QTimer::singleShot(10, this, [&] {
            fired = true;
            stillWaiting = state.isSavingSettings() && TestFiles::read(configPath()) == before;
        });
        QTRY_VERIFY(fired);
        QVERIFY(stillWaiting);

        holder.reset();
        QTRY_VERIFY(!state.isSavingSettings());
        QCOMPARE(savedConfig().enabledRecommendedFolders, (QStringList{"Pictures", "Music"}));
        QCOMPARE(enabledNames(state), (QStringList{"Pictures", "Music"}));
        QVERIFY(state.alerts().isEmpty());
    }

    // A change that met another program's lock for longer than the wait's bound is not given up:
    // the window says it is not saved yet, keeps it with every change made after it, and saves
    // them all once the lock is let go, without another change to carry them.
    void aChangeThatMetAHeldLockIsSavedOnceItGoes_data() { aHeldLockLeavesTheWindowAnswering_data(); }
    void aChangeThatMetAHeldLockIsSavedOnceItGoes()
    {
        QFETCH(StoppedHolder::Lock, lock);
        AppState state;
        QTRY_VERIFY(!state.isSavingSettings());
        const QByteArray before = TestFiles::read(configPath());
        auto holder = holdConfigLock(lock);
        QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
        Platform::LockWait::setForTesting(200);

        state.setRecommendedFolderEnabled(0, false); // Desktop
        QTRY_VERIFY(!state.alerts().isEmpty());
        QCOMPARE(state.alerts().first().title, QStringLiteral("Settings Not Saved"));
        QVERIFY(state.hasUnsavedSettings());
        // Made while the first waits to be saved again: it goes with it, neither undoing it.
        state.addCustomSource(QUrl::fromLocalFile("/srv/later"));
        QTRY_VERIFY(!state.isSavingSettings());
        QVERIFY(state.hasUnsavedSettings());
        QCOMPARE(TestFiles::read(configPath()), before);

        QSignalSpy told(&state, &AppState::unsavedSettingsChanged);
        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!state.hasUnsavedSettings(), 2 * StoreRetry::kLongestPauseMs);
        QVERIFY(!told.isEmpty());
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.enabledRecommendedFolders, (QStringList{"Documents", "Pictures"}));
        QCOMPARE(saved.customSources.size(), 1);
        QVERIFY(state.alerts().isEmpty());
    }

    // The end tries once more what could not be saved: a lock let go just before the window
    // goes keeps nothing from being saved.
    void theEndSavesWhatWaitedForALock()
    {
        {
            AppState state;
            QTRY_VERIFY(!state.isSavingSettings());
            auto holder = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, configPath() + ".lock");
            QVERIFY2(holder->isHolding(), qPrintable(holder->whyNot()));
            Platform::LockWait::setForTesting(200);
            state.addCustomSource(QUrl::fromLocalFile("/srv/last"));
            QTRY_VERIFY(state.hasUnsavedSettings() && !state.isSavingSettings());
            holder.reset();
        }
        QCOMPARE(savedConfig().customSources.size(), 1);
    }

    // The last change before the window goes is written before the program ends.
    void theEndWritesTheLastChange()
    {
        {
            AppState state;
            state.addCustomSource(QUrl::fromLocalFile("/srv/last"));
            state.setRecommendedFolderEnabled(5, true);
        }
        const AppConfiguration saved = savedConfig();
        QCOMPARE(saved.customSources.size(), 1);
        QVERIFY(saved.enabledRecommendedFolders.contains("Music"));
    }

    // The end answers once what the moves asked for before it is written, each time it is asked
    // while moves are still ending on their own thread.
    void theLastWritesAnswerOnceAllBeforeIsWritten()
    {
        AppState state;
        for (int i = 0; i < 300; ++i) {
            std::atomic<bool> written = false;
            WindowMoves::shared().post([&written] { StoreWriter::shared().post([&written] { written = true; }); });
            QFuture<void> done = state.lastWrites();
            done.waitForFinished();
            QVERIFY(!done.isCanceled());
            QVERIFY(written);
        }
    }
};

QTEST_MAIN(tst_AppStateSaving)
#include "tst_AppStateSaving.moc"
