/*
 * Stages the main window in one named scene for the view tests. `build` first lays out a fixture
 * home and keeps its folder and destination paths; `stage` relies on them, so it must come after.
 * `stage` answers the health and app providers at once, records the backup runs the scene needs,
 * opens the window at its fixed size, then hands a `Stage` to `goTo`, which drives the window to
 * the scene's screen. `stage` ends by waiting until the screen is drawn and its deferred events
 * have run. `all` and `fullData` pair each scene with its name.
 */
#include "ScreenScenes.h"

#include "Components/DialogProvider.h"
#include "Components/WindowPlacement.h"
#include "MainWindow.h"
#include "Platform/Folders/Trash.h"
#include "Services/ActivityStore.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/Clean/AppDetailPanel.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/AppManagerView.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/SidebarView.h"
#include "Views/Storage/StorageBrowserView.h"

#include "FixtureTree.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

using S = Screen;
using Scene = ScreenScenes::Scene;

// Each scene beside its name; built on the first call and kept, so every caller gets the same
// list.
const QList<QPair<const char *, Scene>> &ScreenScenes::all()
{
    static const QList<QPair<const char *, Scene>> all = {
        {"welcome", Scene::welcome},
        {"onboarding-destination", Scene::onboardingDestination},
        {"dashboard", Scene::dashboard},
        {"dashboard-running", Scene::dashboardRunning},
        {"dashboard-completed", Scene::dashboardCompleted},
        {"protected-items", Scene::protectedItems},
        {"preflight", Scene::preflight},
        {"progress-running", Scene::progressRunning},
        {"progress-finished", Scene::progressFinished},
        {"progress-failed", Scene::progressFailed},
        {"backup-report", Scene::backupReport},
        {"restore-browser", Scene::restoreBrowser},
        {"recovery", Scene::recovery},
        {"settings", Scene::settings},
        {"junk-cleaner", Scene::junkCleaner},
        {"junk-cleaner-trash", Scene::junkCleanerTrash},
        {"junk-cleaner-xcode", Scene::junkCleanerXcode},
        {"storage-no-folder", Scene::storageNoFolder},
        {"storage-list", Scene::storageList},
        {"storage-treemap", Scene::storageTreemap},
        {"storage-largest", Scene::storageLargest},
        {"organiser", Scene::organiser},
        {"scan-results", Scene::scanResults},
        {"scan-results-report", Scene::scanResultsReport},
        {"activity-log", Scene::activityLog},
        {"app-manager", Scene::appManager},
        {"app-manager-short-names", Scene::appManagerShortNames},
        {"app-manager-detail", Scene::appManagerDetail},
        {"app-manager-detail-tall", Scene::appManagerDetailTall},
        {"placeholder", Scene::placeholder},
    };
    return all;
}

// A smaller set of scenes, with two of its own: the every-kind storage and activity log scenes are
// in this list and not in `all`.
const QList<QPair<const char *, Scene>> &ScreenScenes::fullData()
{
    static const QList<QPair<const char *, Scene>> all = {
        {"welcome", Scene::welcome},
        {"dashboard-completed", Scene::dashboardCompleted},
        {"backup-report", Scene::backupReport},
        {"protected-items", Scene::protectedItems},
        {"junk-cleaner", Scene::junkCleaner},
        {"organiser", Scene::organiser},
        {"storage-every-kind", Scene::storageEveryKind},
        {"activity-log-every-kind", Scene::activityLogEveryKind},
    };
    return all;
}

// Keeps the paths that `stage` uses, then builds the trees; the `&&` chain stops at the first tree
// that fails to build and returns false.
bool ScreenScenes::build(const QString &home)
{
    m_home = home;
    m_folder = home + "/" + kFolderName;
    m_destination = home + "/" + kDestinationName;
    // The subfolder's file carries the long folder name, and the destination holds the
    // `Sorvane/<folder>/Latest` folder that the restore browser and the long report point into.
    return FixtureTree::build(m_folder, {"a.txt:10", "sub/" + kFolderName + ".txt:20"})
           && FixtureTree::build(m_destination, {"Sorvane/" + kFolderName + "/Latest/"})
           && FixtureTree::build(home, {"Documents/", "Desktop/", "Downloads/" + kFolderName + ".pdf:5000",
                                        "Downloads/" + kDestinationName + ".png:70", "Downloads/b.png:10"})
           // Junk with long names, one of each size colour.
           && FixtureTree::build(home, {"Library/Developer/Xcode/DerivedData/Build/index:3000",
                                        "Library/Caches/" + kFolderName + "/blob:2000000000",
                                        "Library/Caches/" + kDestinationName + ".plist:200000000",
                                        "Library/Logs/" + kFolderName + ".log:4096"})
           // Six kinds of file in one folder, each with a figure of the widest kind.
           && FixtureTree::build(home + "/Every kind", {"Albums/a.flac:999000000", "Interview recording.m4a:888000000",
                                                        kFolderName + ".pdf:777000000", "Screenshot.png:666000000",
                                                        "Installer.dmg:555000000", "Unknown.bin:444000000"})
           && FixtureTree::build(home, {"Library/Caches/" + kUsualCacheName + "/blob:1000",
                                        "Downloads/" + kUsualPictureName + ":30"})
           // A Trash with short names and one of a usual length: its rows say why they cannot be
           // ticked.
           && FixtureTree::build(Platform::homeTrashFilesFolder(),
                                 {"notes.txt:3000", "old/report.pdf:9000000", kUsualTrashName + ":4000000"});
}

// Both providers hand back ready futures, so the dashboard's score arrives at once and the app
// scan ends with no apps. The wait in `stage` depends on this.
void ScreenScenes::answerHealthAndAppsAtOnce(AppState &state)
{
    state.health()->setProvider([](const std::optional<QDateTime> &) {
        return QtFuture::makeReadyFuture(HealthScore(HealthScore::Grade::b, 78,
                                                     "Your last backup was today. Disk is 50% full.", 500'000'000'000,
                                                     1'000'000'000'000, 1'200'000'000, 38, 20, 20));
    });
    state.installedApps()->setProvider([] { return QtFuture::makeReadyFuture(QList<AppInfo>()); });
}

// `processEvents` does not delete objects queued by `deleteLater`, so each round also sends the
// DeferredDelete events. Four rounds let events posted by the handlers of an earlier round run
// too.
void ScreenScenes::settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// What a scene is staged with, once its window shows.
struct Stage
{
    // The state the window was opened from; the helpers stage it before and after the window
    // shows.
    AppState &state;
    // Null until the window opens, and still null when the window has no main view, as on the
    // welcome and onboarding scenes. `stage` checks for this before it uses the view.
    MainView *main;
    // Reached through `->`, as `stageRestoreBrowser` does, to queue the answers the scripted
    // dialogs give.
    AppPlatform::ScopedScriptedDialogs &dialogs;
    QString home;
    QString folder;
    QString destination;

    // Opens a screen the way a sidebar click does. Returns null when the detail's current view is
    // not a `View`, so every caller verifies the result.
    template <typename View>
    View *open(Screen screen) const
    {
        main->sidebar()->activate(screen);
        return qobject_cast<View *>(main->detail()->currentView());
    }
};

using K = ScreenScenes;

// A report with three permission errors, each naming a long file under the backed-up folder. It
// ends now and starts 95 seconds earlier, and its paths all lie under the destination's `Latest`
// folder, manifest included.
BackupReport longReport(const QString &home, const QString &folder, const QString &destination)
{
    const QDateTime end = QDateTime::currentDateTimeUtc();
    const QString latest = destination + "/Sorvane/" + K::kFolderName + "/Latest";
    QStringList errors;
    for (int i = 0; i < 3; ++i)
        errors << "Skip " + folder + "/" + K::kFolderName + QString::number(i) + ".pdf: Permission denied";
    return BackupReport(QUuid::createUuid(), end.addSecs(-95), end, {folder, home + "/Documents"}, destination,
                        latest + "/Personal Files", 1234567, 3, 9'876'543'210, errors,
                        latest + "/recovery-manifest.json");
}

// A run that ended with a report, then one that could not make its folders: the dashboard shows
// the report and the failure's reason. A run that went well says so in the longest of the report
// row's sentences.
void recordRuns(const Stage &s, Scene scene)
{
    // Each run is bracketed by `setRunning(true)` and `setRunning(false)`, the way a real run
    // reports.
    BackupEngine *engine = s.state.engine();
    const bool wentWell = scene == Scene::dashboardCompleted;
    BackupReport report = longReport(s.home, s.folder, s.destination);
    // The comma operator clears both lists in the one statement, so the report shows no errors at
    // all.
    if (wentWell)
        report.errors.clear(), report.errorKinds.clear();
    engine->setRunning(true);
    engine->setLastReport(report);
    engine->setRunning(false);
    // `QTRY_VERIFY` only returns from this function when it fails, so `stage` checks
    // `currentTestFailed` after the call.
    QTRY_VERIFY(s.state.lastReport());
    // Every scene except the finished progress screen, the report and the completed dashboard also
    // gets a second, failed run. The progress-failed scene takes its failure from here.
    if (scene != Scene::progressFinished && scene != Scene::backupReport && !wentWell) {
        engine->setRunning(true);
        engine->setLastError("Could not create backup folders: " + s.destination + "/Sorvane/" + K::kFolderName
                             + ": Permission denied");
        engine->setRunning(false);
        // Waits until the failure has reached the state's alerts.
        QTRY_VERIFY(!s.state.alerts().isEmpty());
    }
}

void stageOnboardingDestination(MainWindow *window)
{
    // The primary button moves the onboarding on to the destination step.
    window->onboardingView()->findChild<QPushButton *>("primary")->click();
    QWidget *step = window->onboardingView()->findChild<QWidget *>("destinationStep");
    QTRY_COMPARE(step->x(), 0); // the page has slid in
    // The eased position rounds to 0 a tick before the slide ends and the first page leaves.
    QTRY_VERIFY(!window->onboardingView()->findChild<QWidget *>("welcomeStep")->isVisible());
}

// The widest figures a large backup gives: seven-digit counts and a size as wide as the byte
// count's texts can be.
void stageRunning(const Stage &s, Screen screen)
{
    // After the loop and the last call, 1,000,001 files have been copied and 1,000,000 skipped out
    // of an estimate of 2,000,000. The loop adds no bytes, so the byte total is exactly
    // 999,994,999,999.
    BackupEngine *engine = s.state.engine();
    engine->setRunning(true);
    engine->setTotalEstimate(2'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        engine->incrementCopied(0, K::kFolderName + ".pdf");
        engine->incrementSkipped();
    }
    engine->incrementCopied(999'994'999'999, K::kFolderName + ".pdf");
    // Opened through the navigator rather than the sidebar, because both the dashboard and the
    // progress screen are shown this way.
    s.state.navigator()->open(screen);
}

// A second folder that has gone: its long name comes back in a warning.
void stagePreflight(const Stage &s)
{
    // The build step never makes this folder, so the preflight check has a missing source to warn
    // about.
    s.state.addCustomSource(QUrl::fromLocalFile(s.home + "/Gone_" + K::kFolderName));
    s.state.startBackup();
    // `startBackup` leaves the preflight summary as the current view.
    auto *preflight = qobject_cast<PreflightSummaryView *>(s.main->detail()->currentView());
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    QVERIFY(!preflight->result()->warnings.isEmpty());
}

void stageRestoreBrowser(const Stage &s)
{
    auto *restore = s.open<RestoreBrowserView>(S::restoreBrowser);
    QVERIFY(restore);
    // Queued before the click, so the folder dialog that the click opens answers with the backup
    // folder.
    s.dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(s.destination + "/Sorvane/" + K::kFolderName)};
    restore->findChild<QPushButton *>("openBackupFolder")->click();
    QTRY_VERIFY(restore->latestURL()); // the folder is read off the main thread
}

// Down to the folder of the long name, and into its subfolder: a long crumb trail, then back up
// a level, in the mode the scene shows.
void stageStorage(const Stage &s, Scene scene)
{
    auto *storage = s.open<StorageBrowserView>(S::storageBrowser);
    QVERIFY(storage);
    StorageBrowserVM *vm = storage->viewModel();
    // Starts from the home folder, which holds the long-named folder.
    vm->navigate(QUrl::fromLocalFile(s.home));
    QTRY_VERIFY(!vm->isScanning());
    // The first pass drills into the long-named folder and the second into its `sub`. The stack
    // holds the home folder at the start, so it is two deep after the first drill and three after
    // the second.
    for (int depth = 0; depth < 2; ++depth) {
        const QList<FolderSizeNode> nodes = vm->currentNodes();
        const auto next = std::find_if(nodes.begin(), nodes.end(), [&](const FolderSizeNode &n) {
            return n.name == (depth == 0 ? K::kFolderName : QString("sub"));
        });
        QVERIFY(next != nodes.end());
        QVERIFY(vm->drillIn(*next));
        QTRY_VERIFY(vm->stack().size() == depth + 2 && !vm->isScanning());
    }
    // Level 1 is the long-named folder: the crumb trail keeps all three levels while the list
    // shows that folder's contents.
    vm->goToLevel(1);
    if (scene == Scene::storageTreemap)
        vm->setViewMode(StorageBrowserVM::ViewMode::treemap);
    if (scene == Scene::storageLargest) {
        vm->setViewMode(StorageBrowserVM::ViewMode::largest);
        // Only the largest-files mode loads in the background, so it is the only one waited for.
        QTRY_VERIFY(!vm->isLoadingLargest());
    }
}

// Short names beside the widest badge, and the one chosen of unknown use: its figures read
// "Unknown".
void stageAppManagerShortNames(const Stage &s)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Photo Booth has no dates and a count of 0. It is the app selected below, and its figures
    // read "Unknown".
    const QList<AppInfo> apps{
        AppInfo(QUuid::createUuid(), "Calculator", "com.example.calculator",
                QUrl::fromLocalFile(s.home + "/Applications/Calculator.app"), "1.0", now.addDays(-400), 2,
                now.addDays(-900)),
        AppInfo(QUuid::createUuid(), "Photo Booth", "com.example.photobooth",
                QUrl::fromLocalFile(s.home + "/Applications/Photo Booth.app"), "2.0", std::nullopt, 0, std::nullopt),
    };
    s.state.installedApps()->setScannedApps(apps);
    auto *manager = s.open<AppManagerView>(S::appManager);
    QVERIFY(manager);
    // Selecting an app makes the detail panel load its leftovers; the wait below lets that load
    // finish.
    manager->viewModel()->setSelectedApp(apps.last());
    QTRY_VERIFY(!manager->detailPanel()->viewModel()->isLoadingLeftovers());
}

// Leftovers with long paths, and the App Store's details: more than the window shows at once.
void answerTallDetails(AppManagerVM *vm, const QString &home)
{
    const QString library = home + "/Library/";
    // Ignores its arguments and returns three leftovers, one of each kind: cache, support and
    // preferences, under long paths in the test's Library.
    vm->setLeftoversProvider([library](const QString &, const QString &, const QStringList &) {
        return QtFuture::makeReadyFuture(
            QList<AppLeftover>{AppLeftover(QUrl::fromLocalFile(library + "Caches/" + K::kFolderName), 3'400'000,
                                           AppLeftover::Kind::cache),
                               AppLeftover(QUrl::fromLocalFile(library + "Application Support/" + K::kDestinationName),
                                           120'000, AppLeftover::Kind::support),
                               AppLeftover(QUrl::fromLocalFile(library + "Preferences/" + K::kFolderName + ".plist"),
                                           2'000, AppLeftover::Kind::preferences)});
    });
    // Returns the same App Store details for any app, named with the long names.
    vm->setStoreProvider([](const QString &) {
        iTunesAppInfo info;
        info.appName = K::kDestinationName;
        info.description = K::kDestinationName + " " + K::kFolderName;
        info.sellerName = K::kFolderName;
        info.genre = "Productivity";
        info.averageRating = 4.5;
        info.ratingCount = 1234;
        return QtFuture::makeReadyFuture(std::optional<iTunesAppInfo>(info));
    });
}

// A long name, a long path and an application without leftovers: the real scanner finds none in
// the test's home folder. The tall panel has leftovers and its App Store details.
void stageAppManagerDetail(const Stage &s, bool tall)
{
    const QString bundle = s.home + "/Applications/" + K::kFolderName + ".app";
    // The app's bundle must exist on disk for the scanned entry to point at.
    QVERIFY(QDir().mkpath(bundle));
    s.state.installedApps()->setScannedApps(
        {AppInfo(QUuid::createUuid(), K::kDestinationName, "com.example.long", QUrl::fromLocalFile(bundle), "12.3.4",
                 QDateTime::currentDateTimeUtc().addDays(-200), 7, QDateTime::currentDateTimeUtc().addDays(-900))});
    auto *manager = s.open<AppManagerView>(S::appManager);
    QVERIFY(manager);
    // The providers are replaced before the app is selected, so the leftovers load that the
    // selection starts already uses them.
    if (tall)
        answerTallDetails(manager->viewModel(), s.home);
    manager->viewModel()->setSelectedApp(s.state.installedApps()->scannedApps().first());
    QTRY_VERIFY(!manager->detailPanel()->viewModel()->isLoadingLeftovers());
    if (tall) {
        // The store details are only fetched on this button's click; the wait lasts until the
        // lookup is done.
        manager->detailPanel()->findChild<QPushButton *>("storeLookUp")->click();
        QTRY_VERIFY(manager->detailPanel()->viewModel()->itunesLookedUp());
    }
}

void stageOrganiser(const Stage &s)
{
    auto *organiser = s.open<OrganizerView>(S::organizer);
    QVERIFY(organiser);
    // Scans the Downloads folder built by `build`, whose files give the organiser its proposals.
    organiser->viewModel()->scan(OrganizerVM::QuickTarget::downloads);
    QTRY_VERIFY(!organiser->viewModel()->proposals().isEmpty());
    // The last proposal is selected, so the scene shows a selected one.
    organiser->viewModel()->setSelectedProposalID(organiser->viewModel()->proposals().last().id);
}

void stageScanResultsReport(const Stage &s)
{
    auto *results = s.open<ScanResultsView>(S::scanResults);
    QVERIFY(results);
    using F = ScanFinding;
    // Three findings, two of high severity, and a health score of grade C. The junk finding
    // carries the long names and 3,000,000,000 bytes, which is also the report's total.
    const FullScanReport report(QDateTime::currentDateTimeUtc(),
                                {F(F::Category::backup, "Backup overdue",
                                   "Last backed up 20 days ago. Consider backing up soon.", 0,
                                   F::Action::navigateTo("Dashboard"), F::Severity::high),
                                 F(F::Category::junk, K::kFolderName, K::kDestinationName + " " + K::kFolderName,
                                   3'000'000'000, F::Action::navigateTo("Junk Cleaner"), F::Severity::high),
                                 F(F::Category::apps, "Old App", "Not opened in over a year", 0,
                                   F::Action::navigateTo("App Manager"), F::Severity::low)},
                                3'000'000'000, HealthScore(HealthScore::Grade::c, 60, "x", 1, 2, 3, 10, 10, 10));
    // Replaces the scanner, so the full scan returns this report at once instead of scanning the
    // home folder.
    results->viewModel()->setScanner([report](const std::optional<QDateTime> &, const QList<AppInfo> &) {
        return QtFuture::makeReadyFuture(report);
    });
    results->findChild<QPushButton *>("fullScan")->click();
    QTRY_VERIFY(results->viewModel()->report());
}

void stageJunkCleaner(const Stage &s, Scene scene)
{
    auto *junk = s.open<JunkCleanerView>(S::junkCleaner);
    QVERIFY(junk);
    QTRY_VERIFY(!junk->viewModel()->categories().isEmpty()); // the scan runs off the main thread
    // Ticks every category before any one is selected, so the scene shows them all ticked.
    junk->viewModel()->selectAll();
    // The Trash category lists the Trash rows that `build` made.
    if (scene == Scene::junkCleanerTrash)
        junk->viewModel()->setSelectedCategoryID(QStringLiteral("trash"));
    // The category of the longest title.
    if (scene == Scene::junkCleanerXcode)
        junk->viewModel()->setSelectedCategoryID(QStringLiteral("xcode"));
}

// A downloads folder of six kinds of file: the breakdown's legend at its fullest.
void stageStorageEveryKind(const Stage &s)
{
    // Opens the folder of six files that `build` made, one of each kind.
    auto *storage = s.open<StorageBrowserView>(S::storageBrowser);
    QVERIFY(storage);
    storage->viewModel()->navigate(QUrl::fromLocalFile(s.home + "/Every kind"));
    QTRY_VERIFY(!storage->viewModel()->isScanning());
    // One node for each file that `build` put in the folder.
    QCOMPARE(storage->viewModel()->currentNodes().size(), 6);
}

// An entry of long names, or each kind of entry with the widest of its size tags, as the window
// words them.
void stageActivityLog(const Stage &s, Scene scene)
{
    // Cleared first, so the log holds only the entries added here and none left from an earlier
    // scene.
    ActivityStore::shared().clear();
    using Kind = ActivityEntry::Kind;
    if (scene == Scene::activityLog) {
        ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                     Kind::organise, K::kFolderName,
                                                     K::kDestinationName + " " + K::kFolderName, 9'876'543'210, 3));
    } else {
        // One entry of each of the five kinds, each with the same widest figures.
        const QList<QPair<Kind, QString>> entries = {{Kind::backup, "Backup completed with warnings"},
                                                     {Kind::clean, "Junk files moved to Trash"},
                                                     {Kind::organise, "Downloads organised into folders"},
                                                     {Kind::appRemove, "Application moved to Trash"},
                                                     {Kind::scan, "Full system scan completed"}};
        for (const auto &[kind, title] : entries)
            ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), kind,
                                                         title, "1,234,567 files · 999.9 GB", 999'900'000'000,
                                                         1'234'567));
    }
    // Opened after the entries are written, so the log view loads them when it opens.
    s.main->sidebar()->activate(S::activityLog);
}

// Brings the window from the dashboard to `scene`.
void goTo(const Stage &s, MainWindow *window, Scene scene)
{
    // Each case either opens a screen or calls its stage helper. The welcome and dashboard scenes
    // need nothing more than what `stage` has already done before the call.
    switch (scene) {
    case Scene::welcome:
    case Scene::dashboard:
    case Scene::dashboardCompleted:
        break;
    case Scene::onboardingDestination:
        return stageOnboardingDestination(window);
    case Scene::dashboardRunning:
        return stageRunning(s, S::dashboard);
    case Scene::progressRunning:
        return stageRunning(s, S::backupProgress);
    case Scene::protectedItems:
        return s.main->sidebar()->activate(S::protectedItems);
    case Scene::preflight:
        return stagePreflight(s);
    case Scene::progressFinished:
    case Scene::progressFailed:
        return s.state.navigator()->open(S::backupProgress);
    case Scene::backupReport:
        return s.main->sidebar()->activate(S::backupReport);
    case Scene::restoreBrowser:
        return stageRestoreBrowser(s);
    case Scene::recovery:
        return s.main->sidebar()->activate(S::recovery);
    case Scene::settings:
        return s.main->sidebar()->activate(S::settings);
    case Scene::storageNoFolder:
        return s.main->sidebar()->activate(S::storageBrowser);
    case Scene::storageList:
    case Scene::storageTreemap:
    case Scene::storageLargest:
        return stageStorage(s, scene);
    case Scene::appManager:
    // The placeholder scene opens the app manager too, with the empty app list that
    // `answerHealthAndAppsAtOnce` gives.
    case Scene::placeholder:
        return s.main->sidebar()->activate(S::appManager);
    case Scene::appManagerShortNames:
        return stageAppManagerShortNames(s);
    case Scene::appManagerDetail:
    case Scene::appManagerDetailTall:
        return stageAppManagerDetail(s, scene == Scene::appManagerDetailTall);
    case Scene::organiser:
        return stageOrganiser(s);
    case Scene::scanResults:
        return s.main->sidebar()->activate(S::scanResults);
    case Scene::scanResultsReport:
        return stageScanResultsReport(s);
    case Scene::activityLog:
    case Scene::activityLogEveryKind:
        return stageActivityLog(s, scene);
    case Scene::junkCleaner:
    case Scene::junkCleanerTrash:
    case Scene::junkCleanerXcode:
        return stageJunkCleaner(s, scene);
    case Scene::storageEveryKind:
        return stageStorageEveryKind(s);
    }
}

}

void ScreenScenes::stage(SorvaneApp &app, AppPlatform::ScopedScriptedDialogs &dialogs, Scene scene, MainWindow *&window,
                         bool shortScreen) const
{
    // The order matters: the providers and runs are set up before the window opens, and the window
    // must show before `goTo` drives it.
    AppState &state = app.state();
    // Answered before the window opens, so the dashboard's wait below can finish.
    answerHealthAndAppsAtOnce(state);
    state.addCustomSource(QUrl::fromLocalFile(m_folder));
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_destination)));
    // `main` stays null until the window has opened.
    Stage s{state, nullptr, dialogs, m_home, m_folder, m_destination};
    recordRuns(s, scene);
    // A failed wait in `recordRuns` only leaves that function, so the scene stops here instead of
    // opening a window over a broken state.
    if (QTest::currentTestFailed())
        return;
    // Left incomplete only for the two onboarding scenes, so only those open on the onboarding
    // view.
    state.setOnboardingCompleted(scene != Scene::welcome && scene != Scene::onboardingDestination);

    window = app.openMainWindow();
    // On the short screen the window takes all the screen offers, as it opens there.
    const QRect shortArea(0, 0, 1093, 584);
    if (shortScreen)
        window->fitTo(shortArea);
    window->resize(shortScreen ? shortArea.size() - WindowPlacement::kFrameRoom : window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (!shortScreen)
        QCOMPARE(window->size(), QSize(860, 620 + window->menuWidget()->sizeHint().height()));
    // Null on the onboarding scenes, where the window shows no main view.
    s.main = window->mainView();
    // The dashboard, first shown once the onboarding is over, has its score and its list.
    if (s.main)
        QTRY_VERIFY(state.health()->healthScore() && !state.installedApps()->isAppScanning());

    // Staging helpers fail through `QVERIFY` and return, so the test's state is checked again
    // after this call.
    goTo(s, window, scene);
    if (QTest::currentTestFailed())
        return;
    // Settling before the visibility check lets queued layout and deletions run. The second
    // settle, after the log's load, does the same for what that load posts.
    settle();
    QTRY_VERIFY(!s.main || s.main->detail()->currentView()->isVisible());
    // The activity log is read off the window's thread: its entries come after the screen.
    if (auto *log = s.main ? qobject_cast<ActivityLogView *>(s.main->detail()->currentView()) : nullptr)
        QTRY_VERIFY(!log->viewModel()->isLoading());
    settle();
}
