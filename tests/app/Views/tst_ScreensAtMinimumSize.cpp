#include "Components/DialogProvider.h"
#include "Components/WindowPlacement.h"
#include "Platform/Folders/Trash.h"
#include "Platform/Text/PathText.h"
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
#include "Views/Restore/NewMacRecoveryView.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/ScreenCatalogue.h"
#include "Views/SidebarView.h"
#include "Views/Storage/StorageBrowserView.h"

#include "../PaintedText.h"
#include "../ViewTesting.h"
#include "Components/ClickableArea.h"
#include "Components/ElidedLabel.h"
#include "FixtureTree.h"
#include "TestHome.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using S = Screen;
using ViewTesting::shotPath;

namespace {
enum class Scene;
}

// Every screen of the window at the window's own minimum size, with a destination and a folder
// whose names are 110 characters long: each control and each text stays where it can be seen,
// without scrolling sideways.
class tst_ScreensAtMinimumSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsInView_data();
    void everyControlIsInView();
    void everyControlIsInViewAt16pt_data();
    void everyControlIsInViewAt16pt();
    void fullDataFitsTheWindow_data();
    void fullDataFitsTheWindow();
    void itemNamesTakeALineOfTheirOwn_data();
    void itemNamesTakeALineOfTheirOwn();
    void everyStopOfTabShowsTheKeys_data();
    void everyStopOfTabShowsTheKeys();
    void largeWindowShowsNoIdleScrollBar();
    void settingsWindowKeepsItsControls_data();
    void settingsWindowKeepsItsControls();

private:
    // Stages `scene` and finds nothing of it out of sight, cut or wider than the window.
    void showsEverything(Scene scene, bool dark, qreal desktopFont, bool shortScreen, const QString &shotPrefix);
    // shortScreen: a 1366 by 768 screen at 125 %, less its panel, rather than one with room
    // for the window's smallest size.
    void stage(SorvaneApp &app, AppPlatform::ScopedScriptedDialogs &dialogs, Scene scene, MainWindow *&window,
               bool shortScreen = false);

    TestHome m_home;
    QString m_folder;      // a protected folder with a 110-character name
    QString m_destination; // a destination with a 110-character name
};

namespace {
// 110 characters each: one name without a single space, one with a few.
const QString kFolderName = QStringLiteral("Scanned_receipts_and_warranty_papers_of_the_household_kept_"
                                           "since_2012_for_the_tax_office_and_the_insurance_cos");
const QString kDestinationName = QStringLiteral("Backups on the grey external drive that lives in the "
                                                "second drawer of the desk in the study room upstairs 2024");

const QString kUsualCacheName = QStringLiteral("com.acme.bar");
const QString kUsualPictureName = QStringLiteral("Beach photo.png");

enum class Scene {
    welcome,
    onboardingDestination,
    dashboard,
    dashboardRunning,
    dashboardCompleted,
    protectedItems,
    preflight,
    progressRunning,
    progressFinished,
    progressFailed,
    backupReport,
    restoreBrowser,
    recovery,
    settings,
    junkCleaner,
    junkCleanerTrash,
    storageNoFolder,
    storageList,
    storageTreemap,
    storageLargest,
    organiser,
    scanResults,
    scanResultsReport,
    activityLog,
    appManager,
    appManagerShortNames,
    appManagerDetail,
    appManagerDetailTall,
    placeholder,
    // The fullest of the user's own data a screen shows.
    storageEveryKind,
    activityLogEveryKind,
};

// Every scene, by the name its rows take.
const QList<QPair<const char *, Scene>> &scenes()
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

// The scenes of the fullest data, shown on either screen as well.
const QList<QPair<const char *, Scene>> &fullDataScenes()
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

bool isControl(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<ClickableArea *>(w);
}

bool isText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return !label->text().isEmpty() && label->pixmap().isNull();
    return qobject_cast<ElidedLabel *>(w);
}

QString describe(QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<ElidedLabel *>(w))
        text = e->text();
    return QStringLiteral("%1 \"%2\" (%3)").arg(w->metaObject()->className(), text.left(40), w->objectName());
}

// The texts the window holds whole: its labels' and buttons' texts and its lists' rows, where a
// text that ends in an ellipsis of its own ("Choose Folder…") can be found.
QStringList wholeTexts(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *e = qobject_cast<ElidedLabel *>(w))
            out << e->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            // Every role, a list's own ones too (a row's description).
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                for (int role = 0; role < Qt::UserRole + 64; ++role)
                    if (const QVariant value = model->index(row, 0, view->rootIndex()).data(role);
                        value.typeId() == QMetaType::QString)
                        out << value.toString();
        }
    }
    return out;
}

// The drawn lines cut short at their end: a figure or a word cut there has lost its meaning
// ("18/3…", "Protected It…"), where a name shortened in its middle keeps both its ends. The last
// of the lines a wrapped text takes may end so: it goes on from the lines above it.
QStringList cutAtTheEnd(QWidget *window)
{
    const QStringList whole = wholeTexts(window);
    QStringList out;
    for (const QString &line : PaintedText::of(window)) {
        const QString shown = line.trimmed();
        if (!shown.endsWith(u'\u2026'))
            continue;
        const QString start = shown.chopped(1);
        const auto any = [&](auto test) { return std::any_of(whole.begin(), whole.end(), test); };
        if (any([&](const QString &text) { return text.contains(shown); }))
            continue; // an ellipsis of its own
        const bool opens = any([&](const QString &text) { return text.startsWith(start); });
        if (!opens && any([&](const QString &text) { return text.contains(start); }))
            continue;
        out << QStringLiteral("cut at its end: \"%1\"").arg(shown);
    }
    return out;
}

// What of the window's controls and texts cannot be seen: anything cut off sideways by one of
// its containers, cut off from above or below by anything but a scrolling area, squeezed below
// the width its text needs, any text drawn cut short at its end, and any scroll bar that
// scrolls sideways.
QStringList problems(QWidget *window)
{
    QStringList out = cutAtTheEnd(window) + PaintedText::overlapsInRows(window);
    // A page wider than the room it is given puts its right part, the controls there with it,
    // out of reach.
    for (auto *area : window->findChildren<QScrollArea *>())
        if (area->isVisible() && area->widget() && area->widget()->width() > area->viewport()->width())
            out << "wider than its window: " + describe(area->widget());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            if (area->horizontalScrollBar()->isVisible())
                out << "scrolls sideways: " + describe(w);
            if (area->verticalScrollBar()->isVisible() && area->verticalScrollBar()->maximum() == 0)
                out << "scroll bar with nothing to scroll: " + describe(w);
            continue;
        }
        const bool control = isControl(w);
        if (!control && !isText(w))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (r.isEmpty()) {
            out << "no room: " + describe(w);
            continue;
        }
        if (auto *button = qobject_cast<QPushButton *>(w); button && button->width() < button->sizeHint().width())
            out << "squeezed: " + describe(w);
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            for (const QString &line : label->text().split(u'\n'))
                if (label->contentsRect().width() < label->fontMetrics().horizontalAdvance(line)) {
                    out << "text cut: " + describe(w);
                    break;
                }
        }
        // A wrapping label given less height than its lines need shows only its first words.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap() && !label->text().isEmpty()
                                                     && label->height() < label->heightForWidth(label->width()))
            out << "lines cut: " + describe(w);
        // Cut short at its end where it lies out of sight, below a scrolling page's fold: what is
        // not drawn yet is cut all the same.
        if (auto *elided = qobject_cast<ElidedLabel *>(w);
            elided && elided->maxLines() == 1 && elided->elideMode() == Qt::ElideRight
            && elided->shownText() != Platform::visibleText(elided->text()))
            out << "cut at its end: " + describe(w);
        // The same for a name or a path that may take several lines: its last line would be lost.
        if (auto *elided = qobject_cast<ElidedLabel *>(w);
            elided && elided->maxLines() > 1 && elided->height() < elided->heightForWidth(elided->width()))
            out << "lines cut: " + describe(w);
        // Below (or above) a scrolling area's edge is only out of sight until scrolled to.
        bool scrolledTo = false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect clip(p->mapTo(window, QPoint(0, 0)), p->size());
            if (r.left() < clip.left() || r.right() > clip.right()) {
                out << "cut sideways: " + describe(w);
                break;
            }
            scrolledTo = scrolledTo
                         || (qobject_cast<QAbstractScrollArea *>(p->parentWidget())
                             && static_cast<QAbstractScrollArea *>(p->parentWidget())->viewport() == p);
            if (!scrolledTo && control && (r.top() < clip.top() || r.bottom() > clip.bottom())) {
                out << "cut off: " + describe(w);
                break;
            }
            if (p == window)
                break;
        }
    }
    return out;
}

// The dashboard's health score and application scan answer at once: a score of every kind of
// figure, and no applications.
void answerHealthAndAppsAtOnce(AppState &state)
{
    state.health()->setProvider([](const std::optional<QDateTime> &) {
        return QtFuture::makeReadyFuture(HealthScore(HealthScore::Grade::b, 78,
                                                     "Your last backup was today. Disk is 50% full.", 500'000'000'000,
                                                     1'000'000'000'000, 1'200'000'000, 38, 20, 20));
    });
    state.installedApps()->setProvider([] { return QtFuture::makeReadyFuture(QList<AppInfo>()); });
}

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

BackupReport longReport(const QString &home, const QString &folder, const QString &destination)
{
    const QDateTime end = QDateTime::currentDateTimeUtc();
    const QString latest = destination + "/Sorvane/" + kFolderName + "/Latest";
    QStringList errors;
    for (int i = 0; i < 3; ++i)
        errors << "Skip " + folder + "/" + kFolderName + QString::number(i) + ".pdf: Permission denied";
    return BackupReport(QUuid::createUuid(), end.addSecs(-95), end, {folder, home + "/Documents"}, destination,
                        latest + "/Personal Files", 1234567, 3, 9'876'543'210, errors,
                        latest + "/recovery-manifest.json");
}
}

void tst_ScreensAtMinimumSize::initTestCase()
{
    QCOMPARE(kFolderName.size(), 110);
    QCOMPARE(kDestinationName.size(), 110);
    m_folder = m_home.filePath(kFolderName);
    m_destination = m_home.filePath(kDestinationName);
    QVERIFY(FixtureTree::build(m_folder, {"a.txt:10", "sub/" + kFolderName + ".txt:20"}));
    QVERIFY(FixtureTree::build(m_destination, {"Sorvane/" + kFolderName + "/Latest/"}));
    QVERIFY(FixtureTree::build(m_home.path(), {"Documents/", "Desktop/", "Downloads/" + kFolderName + ".pdf:5000",
                                               "Downloads/" + kDestinationName + ".png:70", "Downloads/b.png:10"}));
    // Junk with long names, one of each size colour.
    QVERIFY(FixtureTree::build(m_home.path(), {"Library/Caches/" + kFolderName + "/blob:2000000000",
                                               "Library/Caches/" + kDestinationName + ".plist:200000000",
                                               "Library/Logs/" + kFolderName + ".log:4096"}));
    // Six kinds of file in one folder, each with a figure of the widest kind.
    QVERIFY(FixtureTree::build(m_home.filePath("Every kind"),
                               {"Albums/a.flac:999000000", "Interview recording.m4a:888000000",
                                kFolderName + ".pdf:777000000", "Screenshot.png:666000000", "Installer.dmg:555000000",
                                "Unknown.bin:444000000"}));
    // Names of a usual length, that a row shows whole when they have its width.
    QVERIFY(FixtureTree::build(m_home.path(), {"Library/Caches/" + kUsualCacheName + "/blob:1000",
                                               "Downloads/" + kUsualPictureName + ":30"}));
    // A Trash with short names: its rows say why they cannot be ticked.
    QVERIFY(FixtureTree::build(Platform::homeTrashFilesFolder(), {"notes.txt:3000", "old/report.pdf:9000000"}));
}

// Every scene, light and dark, with the desktop's default font at `desktopFont` points (0: the
// test platform's, the usual one). The usual font and 16 pt are two test functions, so that the
// program's share of the suite runs as two tests side by side.
static void addSceneRows(qreal desktopFont)
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<qreal>("desktopFont");
    const QByteArray suffix = desktopFont > 0 ? "-" + QByteArray::number(desktopFont) + "pt" : QByteArray();
    for (const auto &[name, scene] : scenes()) {
        QTest::newRow(QByteArray(name) + suffix) << scene << false << desktopFont;
        QTest::newRow(QByteArray(name) + suffix + "-dark") << scene << true << desktopFont;
    }
}

void tst_ScreensAtMinimumSize::everyControlIsInView_data()
{
    addSceneRows(0.0);
}

void tst_ScreensAtMinimumSize::everyControlIsInViewAt16pt_data()
{
    addSceneRows(16.0);
}

// Opens the window of `app` at its smallest size on `scene`, with the folder and the destination
// of long names, a report and a failure: `window` once it shows the scene.
void tst_ScreensAtMinimumSize::stage(SorvaneApp &app, AppPlatform::ScopedScriptedDialogs &dialogs, Scene scene,
                                     MainWindow *&window, bool shortScreen)
{
    AppState &state = app.state();
    answerHealthAndAppsAtOnce(state);
    state.addCustomSource(QUrl::fromLocalFile(m_folder));
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_destination)));
    BackupEngine *engine = state.engine();
    // A run that ended with a report, then one that could not make its folders: the dashboard
    // shows the report and the failure's reason.
    // A run that went well says so in the longest of the report row's sentences.
    const bool wentWell = scene == Scene::dashboardCompleted;
    BackupReport report = longReport(m_home.path(), m_folder, m_destination);
    if (wentWell)
        report.errors.clear(), report.errorKinds.clear();
    engine->setRunning(true);
    engine->setLastReport(report);
    engine->setRunning(false);
    QTRY_VERIFY(state.lastReport());
    if (scene != Scene::progressFinished && scene != Scene::backupReport && !wentWell) {
        engine->setRunning(true);
        engine->setLastError("Could not create backup folders: " + m_destination + "/Sorvane/" + kFolderName
                             + ": Permission denied");
        engine->setRunning(false);
        QTRY_VERIFY(!state.alerts().isEmpty());
    }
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
    MainView *main = window->mainView();
    // The dashboard, first shown once the onboarding is over, has its score and its list.
    if (main)
        QTRY_VERIFY(state.health()->healthScore() && !state.installedApps()->isAppScanning());

    switch (scene) {
    case Scene::welcome:
        break;
    case Scene::onboardingDestination: {
        window->onboardingView()->findChild<QPushButton *>("primary")->click();
        QWidget *step = window->onboardingView()->findChild<QWidget *>("destinationStep");
        QTRY_COMPARE(step->x(), 0); // the page has slid in
        // The eased position rounds to 0 a tick before the slide ends and the first page leaves.
        QTRY_VERIFY(!window->onboardingView()->findChild<QWidget *>("welcomeStep")->isVisible());
        break;
    }
    case Scene::dashboard:
    case Scene::dashboardCompleted:
        break;
    case Scene::dashboardRunning:
    case Scene::progressRunning:
        engine->setRunning(true);
        // The widest figures a large backup gives: seven-digit counts and a size as wide as the
        // byte count's texts can be.
        engine->setTotalEstimate(2'000'000);
        for (int i = 0; i < 1'000'000; ++i) {
            engine->incrementCopied(0, kFolderName + ".pdf");
            engine->incrementSkipped();
        }
        engine->incrementCopied(999'994'999'999, kFolderName + ".pdf");
        state.navigator()->open(scene == Scene::progressRunning ? S::backupProgress : S::dashboard);
        break;
    case Scene::protectedItems:
        main->sidebar()->activate(S::protectedItems);
        break;
    case Scene::preflight: {
        // A second folder that has gone: its long name comes back in a warning.
        state.addCustomSource(QUrl::fromLocalFile(m_home.filePath("Gone_" + kFolderName)));
        state.startBackup();
        auto *preflight = qobject_cast<PreflightSummaryView *>(main->detail()->currentView());
        QVERIFY(preflight);
        QTRY_VERIFY(!preflight->isAnalyzing());
        QVERIFY(!preflight->result()->warnings.isEmpty());
        break;
    }
    case Scene::progressFinished:
    case Scene::progressFailed:
        state.navigator()->open(S::backupProgress);
        break;
    case Scene::backupReport:
        main->sidebar()->activate(S::backupReport);
        break;
    case Scene::restoreBrowser: {
        main->sidebar()->activate(S::restoreBrowser);
        dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_destination + "/Sorvane/" + kFolderName)};
        auto *restore = qobject_cast<RestoreBrowserView *>(main->detail()->currentView());
        QVERIFY(restore);
        restore->findChild<QPushButton *>("openBackupFolder")->click();
        QTRY_VERIFY(restore->latestURL()); // the folder is read off the main thread
        break;
    }
    case Scene::recovery:
        main->sidebar()->activate(S::recovery);
        break;
    case Scene::settings:
        main->sidebar()->activate(S::settings);
        break;
    case Scene::storageNoFolder:
        main->sidebar()->activate(S::storageBrowser);
        break;
    case Scene::storageList:
    case Scene::storageTreemap:
    case Scene::storageLargest: {
        main->sidebar()->activate(S::storageBrowser);
        auto *storage = qobject_cast<StorageBrowserView *>(main->detail()->currentView());
        QVERIFY(storage);
        StorageBrowserVM *vm = storage->viewModel();
        vm->navigate(QUrl::fromLocalFile(m_home.path()));
        QTRY_VERIFY(!vm->isScanning());
        // Down to the folder of the long name, and into its subfolder: a long crumb trail.
        for (int depth = 0; depth < 2; ++depth) {
            const QList<FolderSizeNode> nodes = vm->currentNodes();
            const auto next = std::find_if(nodes.begin(), nodes.end(), [&](const FolderSizeNode &n) {
                return n.name == (depth == 0 ? kFolderName : QString("sub"));
            });
            QVERIFY(next != nodes.end());
            QVERIFY(vm->drillIn(*next));
            QTRY_VERIFY(vm->stack().size() == depth + 2 && !vm->isScanning());
        }
        vm->goToLevel(1);
        if (scene == Scene::storageTreemap)
            vm->setViewMode(StorageBrowserVM::ViewMode::treemap);
        if (scene == Scene::storageLargest) {
            vm->setViewMode(StorageBrowserVM::ViewMode::largest);
            QTRY_VERIFY(!vm->isLoadingLargest());
        }
        break;
    }
    case Scene::appManager:
        main->sidebar()->activate(S::appManager);
        break;
    case Scene::appManagerShortNames: {
        // Short names beside the widest badge, and the one chosen of unknown use: its figures
        // read "Unknown".
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QList<AppInfo> apps{
            AppInfo(QUuid::createUuid(), "Calculator", "com.example.calculator",
                    QUrl::fromLocalFile(m_home.filePath("Applications/Calculator.app")), "1.0", now.addDays(-400), 2,
                    now.addDays(-900)),
            AppInfo(QUuid::createUuid(), "Photo Booth", "com.example.photobooth",
                    QUrl::fromLocalFile(m_home.filePath("Applications/Photo Booth.app")), "2.0", std::nullopt, 0,
                    std::nullopt),
        };
        state.installedApps()->setScannedApps(apps);
        main->sidebar()->activate(S::appManager);
        auto *manager = qobject_cast<AppManagerView *>(main->detail()->currentView());
        QVERIFY(manager);
        manager->viewModel()->setSelectedApp(apps.last());
        QTRY_VERIFY(!manager->detailPanel()->viewModel()->isLoadingLeftovers());
        break;
    }
    case Scene::appManagerDetail:
    case Scene::appManagerDetailTall: {
        // A long name, a long path and an application without leftovers: the real scanner
        // finds none in the test's home folder. The tall panel has leftovers with long paths
        // and its App Store details, more than the window shows at once.
        const QString bundle = m_home.filePath("Applications/" + kFolderName + ".app");
        QVERIFY(QDir().mkpath(bundle));
        state.installedApps()->setScannedApps(
            {AppInfo(QUuid::createUuid(), kDestinationName, "com.example.long", QUrl::fromLocalFile(bundle), "12.3.4",
                     QDateTime::currentDateTimeUtc().addDays(-200), 7, QDateTime::currentDateTimeUtc().addDays(-900))});
        main->sidebar()->activate(S::appManager);
        auto *manager = qobject_cast<AppManagerView *>(main->detail()->currentView());
        QVERIFY(manager);
        const bool tall = scene == Scene::appManagerDetailTall;
        if (tall) {
            const QString library = m_home.filePath("Library/");
            manager->viewModel()->setLeftoversProvider(
                [library](const QString &, const QString &, const QStringList &) {
                    return QtFuture::makeReadyFuture(QList<AppLeftover>{
                        AppLeftover(QUrl::fromLocalFile(library + "Caches/" + kFolderName), 3'400'000,
                                    AppLeftover::Kind::cache),
                        AppLeftover(QUrl::fromLocalFile(library + "Application Support/" + kDestinationName), 120'000,
                                    AppLeftover::Kind::support),
                        AppLeftover(QUrl::fromLocalFile(library + "Preferences/" + kFolderName + ".plist"), 2'000,
                                    AppLeftover::Kind::preferences)});
                });
            manager->viewModel()->setStoreProvider([](const QString &) {
                iTunesAppInfo info;
                info.appName = kDestinationName;
                info.description = kDestinationName + " " + kFolderName;
                info.sellerName = kFolderName;
                info.genre = "Productivity";
                info.averageRating = 4.5;
                info.ratingCount = 1234;
                return QtFuture::makeReadyFuture(std::optional<iTunesAppInfo>(info));
            });
        }
        manager->viewModel()->setSelectedApp(state.installedApps()->scannedApps().first());
        QTRY_VERIFY(!manager->detailPanel()->viewModel()->isLoadingLeftovers());
        if (tall) {
            manager->detailPanel()->findChild<QPushButton *>("storeLookUp")->click();
            QTRY_VERIFY(manager->detailPanel()->viewModel()->itunesLookedUp());
        }
        break;
    }
    case Scene::organiser: {
        main->sidebar()->activate(S::organizer);
        auto *organiser = qobject_cast<OrganizerView *>(main->detail()->currentView());
        QVERIFY(organiser);
        organiser->viewModel()->scan(OrganizerVM::QuickTarget::downloads);
        QTRY_VERIFY(!organiser->viewModel()->proposals().isEmpty());
        organiser->viewModel()->setSelectedProposalID(organiser->viewModel()->proposals().last().id);
        break;
    }
    case Scene::scanResults:
        main->sidebar()->activate(S::scanResults);
        break;
    case Scene::scanResultsReport: {
        main->sidebar()->activate(S::scanResults);
        auto *results = qobject_cast<ScanResultsView *>(main->detail()->currentView());
        QVERIFY(results);
        using F = ScanFinding;
        const FullScanReport report(QDateTime::currentDateTimeUtc(),
                                    {F(F::Category::backup, "Backup overdue",
                                       "Last backed up 20 days ago. Consider backing up soon.", 0,
                                       F::Action::navigateTo("Dashboard"), F::Severity::high),
                                     F(F::Category::junk, kFolderName, kDestinationName + " " + kFolderName,
                                       3'000'000'000, F::Action::navigateTo("Junk Cleaner"), F::Severity::high),
                                     F(F::Category::apps, "Old App", "Not opened in over a year", 0,
                                       F::Action::navigateTo("App Manager"), F::Severity::low)},
                                    3'000'000'000, HealthScore(HealthScore::Grade::c, 60, "x", 1, 2, 3, 10, 10, 10));
        results->viewModel()->setScanner([report](const std::optional<QDateTime> &, const QList<AppInfo> &) {
            return QtFuture::makeReadyFuture(report);
        });
        results->findChild<QPushButton *>("fullScan")->click();
        QTRY_VERIFY(results->viewModel()->report());
        break;
    }
    case Scene::activityLog: {
        ActivityStore::shared().clear();
        ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                     ActivityEntry::Kind::organise, kFolderName,
                                                     kDestinationName + " " + kFolderName, 9'876'543'210, 3));
        main->sidebar()->activate(S::activityLog);
        break;
    }
    case Scene::junkCleaner:
    case Scene::junkCleanerTrash: {
        main->sidebar()->activate(S::junkCleaner);
        auto *junk = qobject_cast<JunkCleanerView *>(main->detail()->currentView());
        QVERIFY(junk);
        QTRY_VERIFY(!junk->viewModel()->categories().isEmpty()); // the scan runs off the main thread
        junk->viewModel()->selectAll();
        if (scene == Scene::junkCleanerTrash)
            junk->viewModel()->setSelectedCategoryID(QStringLiteral("trash"));
        break;
    }
    case Scene::placeholder:
        main->sidebar()->activate(S::appManager);
        break;
    case Scene::storageEveryKind: {
        // A downloads folder of six kinds of file: the breakdown's legend at its fullest.
        main->sidebar()->activate(S::storageBrowser);
        auto *storage = qobject_cast<StorageBrowserView *>(main->detail()->currentView());
        QVERIFY(storage);
        storage->viewModel()->navigate(QUrl::fromLocalFile(m_home.filePath("Every kind")));
        QTRY_VERIFY(!storage->viewModel()->isScanning());
        QCOMPARE(storage->viewModel()->currentNodes().size(), 6);
        break;
    }
    case Scene::activityLogEveryKind: {
        // Each kind of entry with the widest of its size tags, as the window words them.
        ActivityStore::shared().clear();
        using K = ActivityEntry::Kind;
        const QList<QPair<K, QString>> entries = {{K::backup, "Backup completed with warnings"},
                                                  {K::clean, "Junk files moved to Trash"},
                                                  {K::organise, "Downloads organised into folders"},
                                                  {K::appRemove, "Application moved to Trash"},
                                                  {K::scan, "Full system scan completed"}};
        for (const auto &[kind, title] : entries)
            ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), kind,
                                                         title, "1,234,567 files · 999.9 GB", 999'900'000'000,
                                                         1'234'567));
        main->sidebar()->activate(S::activityLog);
        break;
    }
    }
    settle();
    QTRY_VERIFY(!main || main->detail()->currentView()->isVisible());
    // The activity log is read off the window's thread: its entries come after the screen.
    if (auto *log = main ? qobject_cast<ActivityLogView *>(main->detail()->currentView()) : nullptr)
        QTRY_VERIFY(!log->viewModel()->isLoading());
    settle();
}

void tst_ScreensAtMinimumSize::everyControlIsInView()
{
    QFETCH(Scene, scene);
    QFETCH(bool, dark);
    QFETCH(qreal, desktopFont);
    showsEverything(scene, dark, desktopFont, false, "minimum-");
}

void tst_ScreensAtMinimumSize::everyControlIsInViewAt16pt()
{
    everyControlIsInView();
}

void tst_ScreensAtMinimumSize::showsEverything(Scene scene, bool dark, qreal desktopFont, bool shortScreen,
                                               const QString &shotPrefix)
{
    ViewTesting::forgetConfiguration(m_home);
    ViewTesting::ScopedAppearance appearance(dark);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = nullptr;
    stage(app, dialogs, scene, window, shortScreen);
    if (QTest::currentTestFailed())
        return;
    window->grab().save(shotPath(shotPrefix + QTest::currentDataTag()));
    QStringList found = problems(window);
    // The first start's welcome is taken in at a glance: its features stand whole above
    // "Continue", none of them cut by the fold.
    if (auto *welcome = window->findChild<QScrollArea *>("welcomeStep");
        welcome && welcome->isVisible() && welcome->verticalScrollBar()->maximum() > 0)
        found << "the welcome's features go below the fold";
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    app.state().engine()->setRunning(false);
}

void tst_ScreensAtMinimumSize::fullDataFitsTheWindow_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("shortScreen");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<qreal>("desktopFont");
    for (const auto &[name, scene] : fullDataScenes())
        for (const bool shortScreen : {false, true})
            for (const qreal font : {0.0, 16.0})
                for (const bool dark : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2%3%4")
                                                 .arg(name, shortScreen ? "1366x768@125" : "860x641",
                                                      font > 0 ? "-16pt" : "", dark ? "-dark" : "")))
                        << scene << shortScreen << dark << font;
}

// The user's own folders, names and figures at their fullest, on the smallest window and on a
// small screen at 125 %: no page grows wider than its window, and no text is cut at its end.
void tst_ScreensAtMinimumSize::fullDataFitsTheWindow()
{
    QFETCH(Scene, scene);
    QFETCH(bool, shortScreen);
    QFETCH(bool, dark);
    QFETCH(qreal, desktopFont);
    showsEverything(scene, dark, desktopFont, shortScreen, "full-");
}

void tst_ScreensAtMinimumSize::itemNamesTakeALineOfTheirOwn_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("name");
    // The destination of the list shown, drawn whole, and the end its item's own destination is
    // drawn with: its name, whole; empty for items without one.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("destinationEnd");
    QTest::addColumn<qreal>("desktopFont");
    for (const qreal font : {0.0, 16.0}) {
        const QByteArray pt = font > 0 ? "-16pt" : "";
        QTest::newRow("junk-cleaner" + pt) << Scene::junkCleaner << kUsualCacheName << QString() << QString() << font;
        // A row's destination is a whole path: at 16 pt the list leaves it, shortened in its middle,
        // too little for the name at its end.
        QTest::newRow("organiser" + pt) << Scene::organiser << kUsualPictureName << "Downloads/Images"
                                        << (font > 0 ? QString() : "/" + kUsualPictureName) << font;
    }
}

// An item's name of a usual length is drawn whole in the smallest window: where its size beside
// it leaves it too little room, the name takes the line and the size goes under it. Where the
// size would then leave the destination a few letters, the destination takes that line, its
// end whole, and the size goes under it; the destination of the list takes a line of its own.
void tst_ScreensAtMinimumSize::itemNamesTakeALineOfTheirOwn()
{
    QFETCH(Scene, scene);
    QFETCH(QString, name);
    QFETCH(QString, destination);
    QFETCH(QString, destinationEnd);
    QFETCH(qreal, desktopFont);
    ViewTesting::forgetConfiguration(m_home);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = nullptr;
    stage(app, dialogs, scene, window);
    if (QTest::currentTestFailed())
        return;
    const QStringList drawn = PaintedText::of(window);
    QVERIFY2(drawn.contains(name), qPrintable(drawn.join(" | ")));
    if (!destination.isEmpty())
        QVERIFY2(drawn.contains(destination), qPrintable(drawn.join(" | ")));
    if (!destinationEnd.isEmpty())
        QVERIFY2(std::any_of(drawn.begin(), drawn.end(),
                             [&](const QString &line) { return line.endsWith(destinationEnd); }),
                 qPrintable(drawn.join(" | ")));
    app.state().engine()->setRunning(false);
}

namespace {

// Where a control shows that the keys are on it, in its window: a list's row with the keys, else
// the whole control.
QRect markOf(QWidget *control)
{
    QWidget *window = control->window();
    if (auto *list = qobject_cast<QAbstractItemView *>(control); list && list->currentIndex().isValid()) {
        const QRect row = list->visualRect(list->currentIndex());
        return QRect(list->viewport()->mapTo(window, row.topLeft()), row.size());
    }
    return QRect(control->mapTo(window, QPoint()), control->size());
}

// The part of the window that the control's containers leave in sight.
QRect sightOf(QWidget *control)
{
    QWidget *window = control->window();
    QRect sight = window->rect();
    for (QWidget *p = control->parentWidget(); p && p != window; p = p->parentWidget())
        sight &= QRect(p->mapTo(window, QPoint()), p->size());
    return sight;
}

// What is wrong with how the control the keys are on shows them: its mark out of sight, or
// fewer than a ring's worth of pixels drawn 3:1 or more apart from the control without the keys.
QString markFault(QWidget *control)
{
    QWidget *window = control->window();
    const QRect mark = markOf(control);
    const QRect sight = sightOf(control);
    const QString name = QStringLiteral("%1 \"%2\"").arg(control->metaObject()->className(), control->objectName());
    if (!sight.contains(mark) && !(mark.height() > sight.height() && mark.width() >= sight.width()))
        return name + " out of sight";
    const QRect shown = mark & sight;
    const QImage ringed = window->grab(shown).toImage();
    window->setFocus(Qt::OtherFocusReason);
    if (!ViewTesting::postedEventsDelivered())
        return name + ": events never stop";
    const QImage plain = window->grab(shown).toImage();
    control->setFocus(Qt::TabFocusReason);
    if (!ViewTesting::postedEventsDelivered())
        return name + ": events never stop";
    int marked = 0;
    for (int y = 0; y < ringed.height(); ++y)
        for (int x = 0; x < ringed.width(); ++x) {
            const double a = ViewTesting::luminance(ringed.pixelColor(x, y));
            const double b = ViewTesting::luminance(plain.pixelColor(x, y));
            marked += (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0;
        }
    // The least a ring round a small symbol button draws.
    constexpr int kRing = 60;
    return marked >= kRing ? QString() : QStringLiteral("%1 hardly marked (%2 pixels)").arg(name).arg(marked);
}

}

void tst_ScreensAtMinimumSize::everyStopOfTabShowsTheKeys_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<bool>("dark");
    for (const auto &[name, scene] : scenes()) {
        QTest::newRow(name) << scene << false;
        QTest::newRow(QByteArray(name) + "-dark") << scene << true;
    }
}

// Tab goes round the window, and wherever it stops the keys show: the control (or the list's
// row) is in sight and plainly marked, in either appearance.
void tst_ScreensAtMinimumSize::everyStopOfTabShowsTheKeys()
{
    QFETCH(Scene, scene);
    QFETCH(bool, dark);
    ViewTesting::forgetConfiguration(m_home);
    ViewTesting::ScopedAppearance appearance(dark);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = nullptr;
    stage(app, dialogs, scene, window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (MainView *main = window->mainView())
        main->sidebar()->list()->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(window, Qt::Key_Tab);
    QList<QWidget *> stops;
    QStringList faults;
    for (int step = 0; step < 100; ++step) {
        QWidget *at = QApplication::focusWidget();
        QVERIFY2(at && at->window() == window, "the keys left the window");
        if (stops.contains(at))
            break;
        stops << at;
        QVERIFY(ViewTesting::postedEventsDelivered());
        if (const QString fault = markFault(at); !fault.isEmpty())
            faults << fault;
        QTest::keyClick(at, Qt::Key_Tab);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    app.state().engine()->setRunning(false);
}

// With room to spare a screen shows no scroll bar: one only appears where there is something
// to scroll.
void tst_ScreensAtMinimumSize::largeWindowShowsNoIdleScrollBar()
{
    ViewTesting::forgetConfiguration(m_home);
    SorvaneApp app;
    answerHealthAndAppsAtOnce(app.state());
    app.state().setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    window->resize(1500, 1500);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const auto &section : ScreenCatalogue::sidebarSections())
        for (S screen : section.screens) {
            window->mainView()->sidebar()->activate(screen);
            settle();
            QTRY_VERIFY(window->mainView()->detail()->currentView()->isVisible());
            settle();
            for (QAbstractScrollArea *area : window->mainView()->detail()->findChildren<QAbstractScrollArea *>()) {
                if (!area->isVisible())
                    continue;
                QVERIFY2(!area->verticalScrollBar()->isVisible() || area->verticalScrollBar()->maximum() > 0,
                         qPrintable(ScreenCatalogue::title(screen)));
            }
        }
}

void tst_ScreensAtMinimumSize::settingsWindowKeepsItsControls_data()
{
    QTest::addColumn<bool>("withDestination");
    QTest::addColumn<qreal>("desktopFont");
    QTest::newRow("long destination and folder") << true << 0.0;
    QTest::newRow("no destination") << false << 0.0;
    QTest::newRow("long destination and folder, 16pt") << true << 16.0;
}

void tst_ScreensAtMinimumSize::settingsWindowKeepsItsControls()
{
    QFETCH(bool, withDestination);
    QFETCH(qreal, desktopFont);
    ViewTesting::forgetConfiguration(m_home);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    SorvaneApp app;
    AppState &state = app.state();
    answerHealthAndAppsAtOnce(state);
    state.addCustomSource(QUrl::fromLocalFile(m_folder));
    if (withDestination)
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_destination)));
    SettingsWindow *settings = app.showSettings();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    settle();
    settings->grab().save(shotPath(QString("settings-window-") + (withDestination ? "long" : "empty")
                                   + (desktopFont > 0 ? "-large-font" : "")));
    QVERIFY(settings->width() >= 450 && settings->height() >= 300);
    const QStringList found = problems(settings);
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
}

QTEST_MAIN(tst_ScreensAtMinimumSize)
#include "tst_ScreensAtMinimumSize.moc"
