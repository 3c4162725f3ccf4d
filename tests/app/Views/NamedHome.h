/*
 * Builds a home folder in which every item the window can show is named with NamesShown::kName,
 * opens the application over it, and brings its window to each scene or question for tests that
 * check how such names appear. build must run first: it sets m_folder, m_destination and m_backup,
 * which openApp, showScene and askQuestion all use. openApp returns the application with its
 * window not yet open; showScene and askQuestion then work on its first main window. A QVERIFY
 * inside a helper only leaves that helper, so the test sees the failure through its own failed
 * state.
 */
#pragma once

// A home folder where everything the window can show is named with a name that holds a line
// break, a tab, an escape and a bell (NamesShown::kName): a protected folder and the destination,
// files, junk and downloads, an application and its leftover, the last report and a failed run,
// an activity entry and a recovery manifest. And the window over it, on each of its screens and
// with each question that names something.

#include "Components/DialogProvider.h"
#include "Models/BackupOutcome.h"
#include "Platform/Opener.h"
#include "Services/ActivityStore.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/Clean/AppDetailPanel.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppManagerView.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Organise/OrganizerVM.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/Restore/NewMacRecoveryView.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/ScreenCatalogue.h"
#include "Views/SidebarView.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"

#include "../ChangingWhileAsked.h"
#include "../NamesShown.h"
#include "../ViewTesting.h"
#include "FixtureTree.h"
#include "TestHome.h"

#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

class NamedHome
{
public:
    // Each screen of the window as it shows names: every screen of the screen table at least once,
    // a screen with several states once for each state that shows other names.
    enum class Scene {
        onboarding, // its destination step, over a destination chosen before
        dashboard,
        protectedItems,
        preflight,
        // The three progress scenes differ in what the engine holds: showScene sets up a running
        // copy only for progressRunning, while progressFailed shows a failed run only when openApp
        // was given failedRun.
        progressRunning,
        progressFinished,
        progressFailed,
        appManager,
        appManagerDetail,
        junkCleaner,
        storageList,
        storageTreemap,
        storageLargest,
        organiser,
        scanResults,
        activityLog,
        backupReport,
        restoreBrowser,
        recovery,
        settings,
    };

    // One row per scene, for tests that run over every scene: the row label, the scene, and the
    // screen opened for it.
    struct SceneRow
    {
        const char *name;
        Scene scene;
        std::optional<Screen> screen; // none for the onboarding, which comes before the screens
    };
    static QList<SceneRow> scenes();

    // The questions and notices that name something the user has, each asked as the screen asks it.
    enum class Question { appRemoval, appNotMoved, storageRefusal, organiser, fileBrowser, activityExport };

    // Only a reference is kept, so the TestHome must outlive this object.
    explicit NamedHome(const TestHome &home) : m_home(home) { }

    // Makes the files and the manifest (QVERIFY: look at the test's failure).
    void build();
    // The application over the home folder's names, its window not yet open: the folder and the
    // destination chosen, a report naming them and, when asked, a failed run after it.
    std::unique_ptr<SorvaneApp> openApp(bool failedRun) const;
    // Brings the open window to the scene.
    void showScene(Scene scene, SorvaneApp &app, AppPlatform::ScriptedDialogProvider &dialogs) const;
    // Asks the question as its screen does, the user answering with the first choice after
    // changing what the question is about (QVERIFY: look at the test's failure).
    void askQuestion(Question question, SorvaneApp &app, ChangingWhileAsked &asked) const;
    AppInfo namedApp() const;

private:
    void showAppDetail(AppManagerView *manager) const;
    void showStorage(Scene scene, StorageBrowserView *storage) const;
    void showOrganiser(OrganizerView *organiser) const;
    void showScanResults(ScanResultsView *results) const;

    const TestHome &m_home;
    QString m_folder;      // a protected folder named with the name
    QString m_destination; // the destination, named likewise
    // Set by build: a folder under the destination whose last part is the name itself.
    QString m_backup;      // the destination's folder of this machine's backups
};

// showScene looks up each scene's screen in this table, so every scene except onboarding needs a
// row here with a screen.
inline QList<NamedHome::SceneRow> NamedHome::scenes()
{
    return {
        {"onboarding, destination", Scene::onboarding, std::nullopt},
        {"dashboard", Scene::dashboard, Screen::dashboard},
        {"protected items", Scene::protectedItems, Screen::protectedItems},
        {"preflight", Scene::preflight, Screen::preflight},
        {"progress, running", Scene::progressRunning, Screen::backupProgress},
        {"progress, finished", Scene::progressFinished, Screen::backupProgress},
        {"progress, failed", Scene::progressFailed, Screen::backupProgress},
        {"app manager", Scene::appManager, Screen::appManager},
        {"app manager, detail", Scene::appManagerDetail, Screen::appManager},
        {"junk cleaner", Scene::junkCleaner, Screen::junkCleaner},
        {"storage, list", Scene::storageList, Screen::storageBrowser},
        {"storage, treemap", Scene::storageTreemap, Screen::storageBrowser},
        {"storage, largest files", Scene::storageLargest, Screen::storageBrowser},
        {"organiser", Scene::organiser, Screen::organizer},
        {"scan results", Scene::scanResults, Screen::scanResults},
        {"activity log", Scene::activityLog, Screen::activityLog},
        {"backup report", Scene::backupReport, Screen::backupReport},
        {"restore browser", Scene::restoreBrowser, Screen::restoreBrowser},
        {"new mac recovery", Scene::recovery, Screen::recovery},
        {"settings", Scene::settings, Screen::settings},
    };
}

inline void NamedHome::build()
{
    using NamesShown::kName;
    // The folder holds a file named with the name and a subfolder named with it, beside one plain
    // file.
    m_folder = m_home.filePath("Papers " + kName);
    m_destination = m_home.filePath("Drive " + kName);
    m_backup = m_destination + "/Sorvane/" + kName;
    QVERIFY(FixtureTree::build(m_folder, {"a.txt:10", kName + ".txt:20", kName + "/inside.txt:30"}));
    // A Latest folder and one snapshot, so the restore browser finds a backup under m_backup.
    QVERIFY(FixtureTree::build(m_backup, {"Latest/Personal Files/", "Snapshots/2024-05-01-1200/"}));
    // Downloads and Library give the organiser, junk cleaner and app leftovers something named
    // with the name to list.
    QVERIFY(FixtureTree::build(m_home.path(),
                               {"Documents/", "Desktop/", "Downloads/" + kName + ".pdf:5000", "Downloads/b.png:10",
                                "Library/Caches/" + kName + "/blob:2000000", "Library/Logs/" + kName + ".log:4096"}));
    // The manifest carries the name in several fields and notes holding a newline, a tab and an
    // escape; it is written into the home so the recovery scene can load it.
    const BackupManifest manifest("1.0", kName, "14.5", QDateTime::fromString("2024-05-01T12:00:00Z", Qt::ISODate),
                                  {m_folder}, m_destination, {kName, "Second App", "Third App"}, "zsh " + kName,
                                  {{"." + kName, true}, {".zshrc", false}}, "Keys first.\nThen\tthe rest\x1b.");
    QVERIFY(TestFiles::write(m_home.filePath("recovery-manifest.json"), manifest.encodedFile()));
}

inline AppInfo NamedHome::namedApp() const
{
    using NamesShown::kName;
    // Static, so every call returns an app with the same id; the app the provider lists in openApp
    // and the one selected later are the same app.
    static const QUuid id = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return AppInfo(id, kName, "com.example.zebu",
                   QUrl::fromLocalFile(m_home.filePath("Applications/" + kName + ".app")), "1.0", now.addDays(-200), 7,
                   now.addDays(-900));
}

inline std::unique_ptr<SorvaneApp> NamedHome::openApp(bool failedRun) const
{
    using NamesShown::kName;
    // Starts from no saved configuration, so nothing chosen by an earlier test shows.
    ViewTesting::forgetConfiguration(m_home);
    auto app = std::make_unique<SorvaneApp>();
    AppState &state = app->state();
    // Both providers return ready futures, so every request is answered at once with fixed
    // figures.
    state.health()->setProvider([](const std::optional<QDateTime> &) {
        return QtFuture::makeReadyFuture(HealthScore(HealthScore::Grade::b, 78, "Fine.", 500'000'000'000,
                                                     1'000'000'000'000, 1'200'000'000, 38, 20, 20));
    });
    const QList<AppInfo> apps{namedApp()};
    state.installedApps()->setProvider([apps] { return QtFuture::makeReadyFuture(QList<AppInfo>(apps)); });
    state.addCustomSource(QUrl::fromLocalFile(m_folder));
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_destination)));
    BackupEngine *engine = state.engine();
    const QDateTime end = QDateTime::currentDateTimeUtc();
    // Running, then the report, then stopped: the engine holds a finished run whose error lines
    // name a skipped file in the folder and a report that could not be written to the destination.
    engine->setRunning(true);
    engine->setLastReport(BackupReport(QUuid::createUuid(), end.addSecs(-95), end, {m_folder}, m_destination,
                                       m_backup + "/Latest/Personal Files", 12, 2, 4096,
                                       {"Skip " + m_folder + "/" + kName + ".txt: Permission denied",
                                        BackupOutcome::reportFailurePrefix() + m_backup + "/report.json: Disk full"},
                                       m_backup + "/Latest/recovery-manifest.json"));
    engine->setRunning(false);
    // A second run that fails before copying: it has an error and no report, so the earlier report
    // stays the last one.
    if (failedRun) {
        engine->setRunning(true);
        engine->setLastError("Could not create backup folders: " + m_backup + ": Permission denied");
        engine->setRunning(false);
    }
    // Onboarding is marked done, so the window opens on its main view.
    state.setOnboardingCompleted(true);
    return app;
}

inline void NamedHome::showScene(Scene scene, SorvaneApp &app, AppPlatform::ScriptedDialogProvider &dialogs) const
{
    using NamesShown::kName;
    AppState &state = app.state();
    // The onboarding scene only presses the primary button and waits for the slide to end; it
    // needs no screen.
    if (scene == Scene::onboarding) {
        QWidget *onboarding = app.mainWindows().first()->onboardingView();
        QVERIFY(onboarding);
        onboarding->findChild<QPushButton *>("primary")->click();
        QTRY_VERIFY(ViewTesting::onboardingSlideEnded(onboarding));
        return;
    }
    MainView *main = app.mainWindows().first()->mainView();
    BackupEngine *engine = state.engine();
    const QList<SceneRow> rows = scenes();
    // The screen is read from the table; onboarding, whose row has none, has returned above.
    const Screen screen =
        *std::find_if(rows.begin(), rows.end(), [&](const SceneRow &r) { return r.scene == scene; })->screen;
    switch (scene) {
    case Scene::preflight:
        // A protected folder that has gone comes back in a warning.
        state.addCustomSource(QUrl::fromLocalFile(m_home.filePath("Gone " + kName)));
        state.startBackup();
        break;
    case Scene::progressRunning:
        // The engine stays running, with 4096 of an estimated 5000 copied from a file named with
        // the name.
        engine->setRunning(true);
        engine->setTotalEstimate(5000);
        engine->incrementCopied(4096, kName + ".pdf");
        state.navigator()->open(screen);
        break;
    case Scene::progressFinished:
    case Scene::progressFailed:
        state.navigator()->open(screen);
        break;
    case Scene::activityLog:
        // The newest entry, first in the list.
        QVERIFY(ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                             ActivityEntry::Kind::organise, kName,
                                                             "Moved " + kName + " into Documents", 4096, 1)));
        main->sidebar()->activate(screen);
        break;
    default:
        main->sidebar()->activate(screen);
        break;
    }
    // The second switch waits for each screen's own data to arrive before the scene counts as
    // shown.
    QWidget *view = main->detail()->currentView();
    QVERIFY(view);
    switch (scene) {
    case Scene::preflight: {
        auto *preflight = qobject_cast<PreflightSummaryView *>(view);
        QVERIFY(preflight);
        QTRY_VERIFY(!preflight->isAnalyzing());
        // The gone folder's warning must be there, or the scene would show no name in a warning.
        QVERIFY(!preflight->result()->warnings.isEmpty());
        break;
    }
    case Scene::appManagerDetail:
        return showAppDetail(qobject_cast<AppManagerView *>(view));
    case Scene::junkCleaner: {
        auto *junk = qobject_cast<JunkCleanerView *>(view);
        QVERIFY(junk);
        QTRY_VERIFY(!junk->viewModel()->categories().isEmpty());
        // Called only after categories have arrived; earlier there would be nothing to select.
        junk->viewModel()->selectAll();
        break;
    }
    case Scene::storageList:
    case Scene::storageTreemap:
    case Scene::storageLargest:
        return showStorage(scene, qobject_cast<StorageBrowserView *>(view));
    case Scene::organiser:
        return showOrganiser(qobject_cast<OrganizerView *>(view));
    case Scene::scanResults:
        return showScanResults(qobject_cast<ScanResultsView *>(view));
    case Scene::restoreBrowser: {
        auto *restore = qobject_cast<RestoreBrowserView *>(view);
        QVERIFY(restore);
        // Queued before the click, so the open dialog the button raises is answered with the
        // backup folder.
        dialogs.openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_backup)};
        restore->findChild<QPushButton *>("openBackupFolder")->click();
        QTRY_VERIFY(restore->latestURL());
        break;
    }
    case Scene::activityLog: {
        // Read off the window's thread: the entries come after the screen.
        auto *log = qobject_cast<ActivityLogView *>(view);
        QVERIFY(log);
        QTRY_VERIFY(!log->viewModel()->isLoading() && !log->viewModel()->entries().isEmpty());
        break;
    }
    case Scene::recovery: {
        auto *recovery = qobject_cast<NewMacRecoveryView *>(view);
        QVERIFY(recovery);
        // Same for the manifest that build wrote.
        dialogs.openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.filePath("recovery-manifest.json"))};
        recovery->findChild<QPushButton *>("loadManifest")->click();
        QTRY_VERIFY(recovery->manifestData());
        break;
    }
    default:
        break;
    }
}

// The leftovers provider is replaced before the app is selected, so the detail panel's request
// gets the named cache folder.
inline void NamedHome::showAppDetail(AppManagerView *manager) const
{
    QVERIFY(manager);
    const QString leftover = m_home.filePath("Library/Caches/" + NamesShown::kName);
    manager->viewModel()->setLeftoversProvider([leftover](const QString &, const QString &, const QStringList &) {
        return QtFuture::makeReadyFuture(
            QList<AppLeftover>{AppLeftover(QUrl::fromLocalFile(leftover), 4096, AppLeftover::Kind::cache)});
    });
    manager->viewModel()->setSelectedApp(namedApp());
    QTRY_VERIFY(manager->detailPanel() && !manager->detailPanel()->viewModel()->isLoadingLeftovers());
}

inline void NamedHome::showStorage(Scene scene, StorageBrowserView *storage) const
{
    QVERIFY(storage);
    StorageBrowserVM *vm = storage->viewModel();
    vm->navigate(QUrl::fromLocalFile(m_folder));
    // Waits until the scan has finished and the browser stands at one level, the folder itself.
    QTRY_VERIFY(!vm->isScanning() && vm->stack().size() == 1);
    if (scene == Scene::storageTreemap)
        vm->setViewMode(StorageBrowserVM::ViewMode::treemap);
    if (scene == Scene::storageLargest) {
        vm->setViewMode(StorageBrowserVM::ViewMode::largest);
        // The largest-files list loads on its own after the mode changes, so it is waited for
        // separately.
        QTRY_VERIFY(!vm->isLoadingLargest() && !vm->largestFiles().isEmpty());
    }
}

inline void NamedHome::showOrganiser(OrganizerView *organiser) const
{
    QVERIFY(organiser);
    OrganizerVM *vm = organiser->viewModel();
    vm->scan(OrganizerVM::QuickTarget::downloads);
    // Scans Downloads, where build put the named PDF and a plain PNG.
    QTRY_VERIFY(!vm->isScanning() && !vm->proposals().isEmpty());
    // The category of the file with the name, so that its files are listed.
    for (const OrganizeProposal &proposal : vm->proposals()) {
        if (std::any_of(proposal.files.begin(), proposal.files.end(),
                        [](const FileProposal &f) { return f.name().startsWith(QLatin1String("Zebu")); }))
            vm->setSelectedProposalID(proposal.id);
    }
}

inline void NamedHome::showScanResults(ScanResultsView *results) const
{
    using NamesShown::kName;
    using F = ScanFinding;
    QVERIFY(results);
    // One junk finding named with the name and a stated size of 3'000'000 bytes, which is also the
    // report's total.
    const FullScanReport report(QDateTime::currentDateTimeUtc(),
                                {F(F::Category::junk, kName, "In " + kName + " and elsewhere", 3'000'000,
                                   F::Action::navigateTo("Junk Cleaner"), F::Severity::high)},
                                3'000'000, HealthScore(HealthScore::Grade::c, 60, "x", 1, 2, 3, 10, 10, 10));
    // The scanner is replaced before the full scan button is clicked, so the click returns this
    // report at once.
    results->viewModel()->setScanner([report](const std::optional<QDateTime> &, const QList<AppInfo> &) {
        return QtFuture::makeReadyFuture(report);
    });
    results->findChild<QPushButton *>("fullScan")->click();
    QTRY_VERIFY(results->viewModel()->report());
}

inline void NamedHome::askQuestion(Question question, SorvaneApp &app, ChangingWhileAsked &asked) const
{
    using NamesShown::kName;
    MainView *main = app.mainWindows().first()->mainView();
    // Queued first, so whichever question comes is answered with its first choice.
    asked.confirmationAnswers << 0;
    switch (question) {
    case Question::appRemoval:
    case Question::appNotMoved: {
        // A leftover inside the protected folder stays, and the question says so; the bundle
        // that goes while asked stays listed, with the reason the Trash gave.
        const QString bundle = namedApp().url().toLocalFile();
        // A bundle folder with Contents inside, so removal has something real to move; appNotMoved
        // deletes it while the question is up.
        QVERIFY(QDir().mkpath(bundle + "/Contents"));
        // A leftover inside the protected folder, which the removal keeps.
        const QString leftover = m_folder + "/" + kName + ".cache";
        QVERIFY(TestFiles::write(leftover, "x"));
        main->sidebar()->activate(Screen::appManager);
        auto *manager = qobject_cast<AppManagerView *>(main->detail()->currentView());
        QVERIFY(manager);
        manager->viewModel()->setLeftoversProvider([leftover](const QString &, const QString &, const QStringList &) {
            return QtFuture::makeReadyFuture(
                QList<AppLeftover>{AppLeftover(QUrl::fromLocalFile(leftover), 1, AppLeftover::Kind::cache)});
        });
        manager->viewModel()->setSelectedApp(namedApp());
        QTRY_VERIFY(manager->detailPanel() && !manager->detailPanel()->viewModel()->isLoadingLeftovers());
        if (question == Question::appNotMoved)
            asked.whileAsked = [bundle] { QVERIFY(QDir(bundle).removeRecursively()); };
        QTest::mouseClick(manager->detailPanel()->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
        break;
    }
    case Question::storageRefusal: {
        // The file exists while the browser scans and is removed while the question is up, so
        // trashing it fails after it was asked about.
        const QString file = m_folder + "/Going " + kName;
        QVERIFY(TestFiles::write(file, "x"));
        main->sidebar()->activate(Screen::storageBrowser);
        auto *storage = qobject_cast<StorageBrowserView *>(main->detail()->currentView());
        QVERIFY(storage);
        StorageBrowserVM *vm = storage->viewModel();
        vm->navigate(QUrl::fromLocalFile(m_folder));
        QTRY_VERIFY(!vm->isScanning() && vm->stack().size() == 1);
        const QList<FolderSizeNode> nodes = vm->currentNodes();
        const auto node = std::find_if(nodes.begin(), nodes.end(),
                                       [&](const FolderSizeNode &n) { return n.name == "Going " + kName; });
        QVERIFY(node != nodes.end());
        asked.whileAsked = [file] { QVERIFY(QFile::remove(file)); };
        vm->trash(*node, storage);
        break;
    }
    case Question::organiser: {
        const QString folder = m_home.filePath("Sort " + kName);
        // Both files start selected, checked by the count of 2; the PDF is removed while asked, so
        // only one is left to move.
        QVERIFY(FixtureTree::build(folder, {kName + ".pdf:10", "b.png:10"}));
        main->sidebar()->activate(Screen::organizer);
        auto *organiser = qobject_cast<OrganizerView *>(main->detail()->currentView());
        QVERIFY(organiser);
        organiser->viewModel()->scan(QUrl::fromLocalFile(folder));
        QTRY_VERIFY(!organiser->viewModel()->isScanning() && organiser->viewModel()->selectedFileCount() == 2);
        asked.whileAsked = [folder] { QVERIFY(QFile::remove(folder + "/" + kName + ".pdf")); };
        organiser->findChild<QPushButton *>("organiseNow")->click();
        break;
    }
    case Question::fileBrowser:
        main->sidebar()->activate(Screen::backupReport);
        main->detail()->currentView()->findChild<QPushButton *>("openDestination")->click();
        break;
    case Question::activityExport:
        main->sidebar()->activate(Screen::activityLog);
        // The save answer points into a folder that does not exist, so the export cannot be
        // written where asked.
        asked.saveAnswers << QUrl::fromLocalFile(m_home.filePath("Gone " + kName + "/activity.csv"));
        main->detail()->currentView()->findChild<QPushButton *>("export")->click();
        break;
    }
}
