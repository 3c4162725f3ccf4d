/*
 * Drives the app manager screen, an AppManagerView with its AppManagerVM, over a shared AppState
 * whose application scans are held by a PendingCalls provider, so each test decides when a scan
 * answers and with what. Leftover scans and store lookups of the detail panel go to fakes
 * installed on the view model and answered by call index, and removal confirmations are scripted
 * or answered by key from a timer. Checks read which child widgets are shown by object name, the
 * list's row texts, the count label, the panel kept for the selected app, files on disk and the
 * activity log. init resets the shared state and the files that earlier tests may have touched.
 */
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Platform/Folders/Trash.h"
#include "Services/ActivityStore.h"
#include "State/AppState.h"
#include "Views/Clean/AppDetailPanel.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppListModel.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/AppManagerView.h"
#include "Views/ScreenCatalogue.h"

#include "../../PaintedText.h"
#include "../../PendingCalls.h"
#include "../../ViewTesting.h"
#include "AppBundle.h"
#include "AppFixtures.h"
#include "FakeAppServices.h"
#include "TestHome.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using Category = AppInfo::UsageCategory;
using ViewTesting::shown;
using OptionalCategory = std::optional<Category>;
using SortOption = AppList::SortOption;
Q_DECLARE_METATYPE(OptionalCategory)
Q_DECLARE_METATYPE(SortOption)

namespace {

// Reads column 0 of the model the list view shows, so the names come in displayed order after
// filtering and sorting.
QStringList rowNames(AppManagerView &view)
{
    QStringList names;
    QAbstractItemModel *model = view.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

void clickRow(AppManagerView &view, const QString &name)
{
    // Clicks the first row whose text equals the name, scrolling to it first so its visual
    // rectangle lies inside the viewport.
    QListView *list = view.listView();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data().toString() != name)
            continue;
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        return;
    }
    QFAIL(qPrintable("no row " + name));
}

}

class tst_AppManagerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsEmptyWithoutScanning();
    void scansFromTheScreen();
    void scanStartedElsewhereShowsScanning();
    void emptyStateSaysWhetherAScanRan_data();
    void emptyStateSaysWhetherAScanRan();
    void filterSearchAndSort_data();
    void filterSearchAndSort();
    void filterAndSearchKeepTheSelection();
    void sortMenuOffersEveryOrder();
    void removalDropsTheRow();
    void switchingAppsStartsEachPanelAfresh();
    void switchingDuringSlowLeftoverScanThenRemoving();
    void returnInTheRemovalDialogMovesNothing();
    void namesKeepTheirRoomUnderALargerFont_data();
    void namesKeepTheirRoomUnderALargerFont();
    void screenshots();

private:
    // Paths are built under the test's home folder.
    QString home(const QString &relative) const { return m_home.path() + "/" + relative; }
    // The application scans asked for by the screen or the dashboard, answered when the test
    // says so.
    PendingCalls<QList<AppInfo>> m_appScans;

    // Checked valid once in initTestCase before anything is written under it.
    TestHome m_home;
    // One state lives through all tests; init resets it, so each test starts with no scanned apps.
    std::unique_ptr<AppState> m_state;
};

void tst_AppManagerView::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_state = std::make_unique<AppState>();
    // Each scan request appends a call to m_appScans and gets its pending result, which stays open
    // until the test answers it.
    m_state->installedApps()->setProvider([this] { return m_appScans.start(); });
}

void tst_AppManagerView::init()
{
    // Clears the apps, the record of scan calls, the activity file, the trash and the test home
    // folders, so removal and log checks see only this test's work.
    m_state->installedApps()->setScannedApps({});
    m_appScans.calls.clear();
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
    QDir(home("Library")).removeRecursively();
    QDir(home("Applications")).removeRecursively();
}

void tst_AppManagerView::cleanup()
{
    // A scan left running would show as scanning in the next test; answering the latest call with
    // no apps ends it, and the call list must not be empty for there to be one to answer.
    if (m_state->installedApps()->isAppScanning() && !m_appScans.calls.isEmpty()) {
        m_appScans.answerLast({});
        QTRY_VERIFY(!m_state->installedApps()->isAppScanning());
    }
}

void tst_AppManagerView::startsEmptyWithoutScanning()
{
    AppManagerView view(new AppManagerVM(*m_state));
    // The view must hold at least one list model for the call to report.
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    AppManagerVM *vm = view.viewModel();
    QCOMPARE(vm->selectedApp(), std::nullopt);
    QCOMPARE(vm->filterCategory(), std::nullopt);
    QCOMPARE(vm->sortBy(), SortOption::usagePriority);
    QCOMPARE(vm->searchText(), QString());
    QCOMPARE(m_appScans.calls.size(), 0); // showing the screen scans nothing
    QVERIFY(shown(&view, "emptyState"));
    QVERIFY(!shown(&view, "scanningPlaceholder"));
    QVERIFY(!shown(&view, "appListPage"));
    QVERIFY(!shown(&view, "appCount"));
    QVERIFY(shown(&view, "filterBar"));
    QVERIFY(!shown(&view, "clearFilter"));
    QVERIFY(shown(&view, "noSelectionView"));
    // With no scan running the rescan button is enabled and shows its idle tooltip and symbol.
    auto *rescan = view.findChild<QPushButton *>("rescanApps");
    QVERIFY(rescan->isEnabled());
    QCOMPARE(rescan->toolTip(), QString("Re-scan apps"));
    QCOMPARE(rescan->property("symbolName").toString(), QString("arrow.clockwise"));
}

void tst_AppManagerView::scansFromTheScreen()
{
    m_state->installedApps()->setScannedApps(AppFixtures::mixed());
    AppManagerView view(new AppManagerVM(*m_state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    // A selection is made first so the rescan can be seen to drop it.
    clickRow(view, "Old Game");
    QVERIFY(view.viewModel()->selectedApp());

    QTest::mouseClick(view.findChild<QPushButton *>("rescanApps"), Qt::LeftButton);
    // The selection goes at once and the scan is under way before it answers.
    QCOMPARE(view.viewModel()->selectedApp(), std::nullopt);
    QVERIFY(m_state->installedApps()->isAppScanning());
    QCOMPARE(m_appScans.calls.size(), 1);
    QVERIFY(shown(&view, "scanningPlaceholder"));
    QVERIFY(shown(&view, "noSelectionView"));
    auto *rescan = view.findChild<QPushButton *>("rescanApps");
    QVERIFY(!rescan->isEnabled());
    QCOMPARE(rescan->toolTip(), QString("Scanning…"));
    QCOMPARE(rescan->property("symbolName").toString(), QString("stop.circle"));
    // The previous list is still counted while the scan runs.
    QCOMPARE(ViewTesting::labelText(&view, "appCount"), QString("9 of 9 apps"));

    // The first four fixture apps, so the count changes from 9 to 4 when the answer lands.
    const QList<AppInfo> found = AppFixtures::mixed().mid(0, 4);
    // answerLast answers the most recent call; the result reaches the state through the event
    // loop, hence the QTRY wait.
    m_appScans.answerLast(found);
    QTRY_VERIFY(!m_state->installedApps()->isAppScanning());
    QCOMPARE(m_state->installedApps()->scannedApps(), found);
    QVERIFY(shown(&view, "appListPage"));
    QVERIFY(rescan->isEnabled());
    QCOMPARE(ViewTesting::labelText(&view, "appCount"), QString("4 of 4 apps"));

    // "Scan Now" of the empty state scans too.
    m_state->installedApps()->setScannedApps({});
    QVERIFY(shown(&view, "emptyState"));
    QTest::mouseClick(view.findChild<QPushButton *>("scanNow"), Qt::LeftButton);
    QCOMPARE(m_appScans.calls.size(), 2);
    QVERIFY(shown(&view, "scanningPlaceholder"));
    m_appScans.answerLast({});
    QTRY_VERIFY(shown(&view, "emptyState"));
}

void tst_AppManagerView::scanStartedElsewhereShowsScanning()
{
    AppManagerView view(new AppManagerVM(*m_state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.show();
    // The scan starts in the state, not from the screen, yet the screen follows it.
    m_state->installedApps()->refreshAppsIfNeeded(); // as the dashboard does
    QVERIFY(shown(&view, "scanningPlaceholder"));
    QVERIFY(!view.findChild<QPushButton *>("rescanApps")->isEnabled());
    m_appScans.answerLast(AppFixtures::mixed());
    QTRY_VERIFY(shown(&view, "appListPage"));
    // All nine fixture apps are listed once the answer arrives.
    QCOMPARE(rowNames(view).size(), 9);
}

void tst_AppManagerView::filterSearchAndSort_data()
{
    QTest::addColumn<OptionalCategory>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<SortOption>("sortBy");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("everything") << OptionalCategory() << QString() << SortOption::usagePriority
                                << QStringList{"Photo Editor", "Rare Thing", "photo editor", "Counter",    "Text Tool",
                                               "Old Game",     "Zip Tool",   "Beta App",     "Mail Sorter"};
    QTest::newRow("Rarely Used by name") << OptionalCategory(Category::forgotten) << QString() << SortOption::name
                                         << QStringList{"Photo Editor", "photo editor", "Rare Thing"};
    QTest::newRow("search by times used")
        << OptionalCategory() << QString("tool") << SortOption::useCount << QStringList{"Text Tool", "Zip Tool"};
    QTest::newRow("filter matching nothing")
        << OptionalCategory(Category::dailyDriver) << QString("photo") << SortOption::lastUsed << QStringList{};
}

// The list shows exactly what the list function gives, and the count follows it.
void tst_AppManagerView::filterSearchAndSort()
{
    QFETCH(OptionalCategory, filter);
    QFETCH(QString, search);
    QFETCH(SortOption, sortBy);
    QFETCH(QStringList, rows);

    m_state->installedApps()->setScannedApps(AppFixtures::mixed());
    AppManagerView view(new AppManagerVM(*m_state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    // The combo keeps each category as its int value in item data.
    auto *combo = view.findChild<QComboBox *>("categoryFilter");
    if (filter) {
        const int index = combo->findData(int(*filter));
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test sends it as the user would.
        emit combo->activated(index);
    }
    // Typed key by key into the search field, as a user would.
    QTest::keyClicks(view.findChild<QLineEdit *>("searchApps"), search);
    view.viewModel()->setSortBy(sortBy);

    QCOMPARE(view.viewModel()->searchText(), search);
    QCOMPARE(view.viewModel()->filterCategory(), filter);
    QCOMPARE(rowNames(view), rows);
    // The total stays 9 while the shown count follows the rows, as in "2 of 9 apps".
    QCOMPARE(ViewTesting::labelText(&view, "appCount"), QString("%1 of 9 apps").arg(rows.size()));
    QCOMPARE(shown(&view, "clearFilter"), filter.has_value());
    // A list narrowed to nothing shows no placeholder.
    QVERIFY(shown(&view, "appListPage"));

    if (filter) {
        QTest::mouseClick(view.findChild<QPushButton *>("clearFilter"), Qt::LeftButton);
        QCOMPARE(view.viewModel()->filterCategory(), std::nullopt);
        QVERIFY(!shown(&view, "clearFilter"));
        // Clearing the filter puts the combo back on its first entry.
        QCOMPARE(combo->currentIndex(), 0);
        // and the "All Apps" entry does the same
        const int index = combo->findData(int(*filter));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QVERIFY(view.viewModel()->filterCategory());
        // Index 0 is the "All Apps" entry.
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(view.viewModel()->filterCategory(), std::nullopt);
    }
}

void tst_AppManagerView::filterAndSearchKeepTheSelection()
{
    m_state->installedApps()->setScannedApps(AppFixtures::mixed());
    AppManagerView view(new AppManagerVM(*m_state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    clickRow(view, "Mail Sorter");
    QCOMPARE(view.viewModel()->selectedApp()->name(), QString("Mail Sorter"));
    AppDetailPanel *panel = view.detailPanel();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());

    // Hidden by the filter, then by the search: still selected, the same panel on show.
    auto *combo = view.findChild<QComboBox *>("categoryFilter");
    // Mail Sorter is dailyDriver, so the forgotten filter hides its row.
    const int rarely = combo->findData(int(Category::forgotten));
    combo->setCurrentIndex(rarely);
    emit combo->activated(rarely);
    QVERIFY(!rowNames(view).contains("Mail Sorter"));
    QCOMPARE(view.viewModel()->selectedApp()->name(), QString("Mail Sorter"));
    QCOMPARE(view.detailPanel(), panel);
    QTest::mouseClick(view.findChild<QPushButton *>("clearFilter"), Qt::LeftButton);
    QTest::keyClicks(view.findChild<QLineEdit *>("searchApps"), "zzz");
    QVERIFY(rowNames(view).isEmpty());
    QCOMPARE(view.viewModel()->selectedApp()->name(), QString("Mail Sorter"));
    // The order changes while the row is hidden, so the mark must be found again in a new row
    // order.
    view.viewModel()->setSortBy(SortOption::name);
    view.findChild<QLineEdit *>("searchApps")->clear();
    QCOMPARE(view.detailPanel(), panel);

    // Shown again, its row is marked again.
    const QModelIndexList marked = view.listView()->selectionModel()->selectedIndexes();
    // Exactly one index marked, the selected app's.
    QCOMPARE(marked.size(), 1);
    QCOMPARE(marked.first().data().toString(), QString("Mail Sorter"));
}

void tst_AppManagerView::sortMenuOffersEveryOrder()
{
    m_state->installedApps()->setScannedApps(AppFixtures::mixed());
    AppManagerView view(new AppManagerVM(*m_state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.show();
    auto *sort = view.findChild<QToolButton *>("sortMenu");
    QCOMPARE(sort->toolTip(), QString("Sort apps"));
    QStringList entries;
    for (QAction *action : sort->menu()->actions())
        entries << action->text();
    QCOMPARE(entries, (QStringList{"Cleanup Priority", "Last Used", "Name", "Times Used"}));
    // Entry 2 is Name, which puts Beta App first.
    sort->menu()->actions().at(2)->trigger();
    QCOMPARE(view.viewModel()->sortBy(), SortOption::name);
    QCOMPARE(rowNames(view).first(), QString("Beta App"));
    QStringList filterEntries;
    auto *combo = view.findChild<QComboBox *>("categoryFilter");
    for (int i = 0; i < combo->count(); ++i)
        filterEntries << combo->itemText(i);
    QCOMPARE(filterEntries,
             (QStringList{"All Apps", "", "Rarely Used", "Occasional", "Was Important", "Active", "New", "Unknown"}));
}

void tst_AppManagerView::removalDropsTheRow()
{
    FakeLeftoverScans scans;
    QList<AppInfo> apps = AppFixtures::mixed();
    const QString bundle = home("Applications/Doomed.app");
    // A real bundle on disk gives the removal something to move.
    QVERIFY(makeBundle(bundle, {{"CFBundleIdentifier", "com.example.doomed"}}));
    apps.append(AppFixtures::app("Doomed", 500, 1, std::nullopt, bundle, "com.example.doomed"));
    m_state->installedApps()->setScannedApps(apps);
    AppManagerView view(new AppManagerVM(*m_state));
    // Installed before any row is clicked, so the panel's leftover scan goes to the fake as call
    // 0.
    scans.installOn(*view.viewModel());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    clickRow(view, "Doomed");
    // Leftover scan answered empty so the panel has finished loading before removal is asked.
    scans.answer(0, {});
    QTRY_VERIFY(!view.detailPanel()->viewModel()->isLoadingLeftovers());

    // The removal confirmation takes its answer from the queued scripted answers instead of
    // waiting on a user.
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(1);
    QTest::mouseClick(view.detailPanel()->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    // The row goes once the removal has moved the application and its activity entry is written.
    QTRY_VERIFY(!rowNames(view).contains("Doomed"));
    QVERIFY(!QFileInfo::exists(bundle));
    // Back to the nine fixture apps after the tenth is removed.
    QCOMPARE(m_state->installedApps()->scannedApps().size(), 9);
    QCOMPARE(ViewTesting::labelText(&view, "appCount"), QString("9 of 9 apps"));
    QCOMPARE(view.viewModel()->selectedApp(), std::nullopt);
    QCOMPARE(view.detailPanel(), nullptr);
    QVERIFY(shown(&view, "noSelectionView"));
    // The other applications keep their order.
    QCOMPARE(AppFixtures::names(m_state->installedApps()->scannedApps()), AppFixtures::names(AppFixtures::mixed()));

    // The handler called for an application no longer listed only clears the selection.
    clickRow(view, "Counter");
    // Doomed, the tenth app, is no longer in the state's list.
    const AppInfo gone = apps.last();
    view.viewModel()->handleRemoved(gone);
    QCOMPARE(m_state->installedApps()->scannedApps().size(), 9);
    QCOMPARE(view.viewModel()->selectedApp(), std::nullopt);
}

void tst_AppManagerView::emptyStateSaysWhetherAScanRan_data()
{
    // road names the way the list became empty; said is the title the empty state must show.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("said");
    QTest::newRow("no scan yet") << "none"
                                 << "No apps scanned yet";
    QTest::newRow("a scan found none") << "found none"
                                       << "No apps found";
    QTest::newRow("the only app found left the list") << "left"
                                                      << "No apps found";
}

// An empty list says whether the applications were looked for: after a scan, never "not yet".
void tst_AppManagerView::emptyStateSaysWhetherAScanRan()
{
    QFETCH(QString, road);
    QFETCH(QString, said);
    // A fresh state that has never scanned, unlike the shared one, which earlier tests have
    // scanned; its scans still go to m_appScans.
    AppState state;
    state.installedApps()->setProvider([this] { return m_appScans.start(); });
    AppManagerView view(new AppManagerVM(state));
    view.resize(900, 640);
    view.show();
    const AppInfo only = AppFixtures::mixed().first();
    if (road != "none") {
        state.installedApps()->scanApps();
        // The "left" road scans one app; the "found none" road scans none.
        m_appScans.answerLast(road == "left" ? QList<AppInfo>{only} : QList<AppInfo>{});
        QTRY_VERIFY(!state.installedApps()->isAppScanning());
    }
    if (road == "left") {
        QVERIFY(shown(&view, "appListPage"));
        // Removing the only app empties the list after a scan, which must still read as a scan
        // that found none.
        view.viewModel()->handleRemoved(only);
    }
    QVERIFY(shown(&view, "emptyState"));
    QCOMPARE(ViewTesting::labelText(&view, "emptyTitle"), said);
}

// Each application gets a panel of its own: what was found or asked for one never shows for
// another, nor arrives there late.
void tst_AppManagerView::switchingAppsStartsEachPanelAfresh()
{
    FakeLeftoverScans scans;
    FakeStore store;
    m_state->installedApps()->setScannedApps(AppFixtures::mixed());
    AppManagerView view(new AppManagerVM(*m_state));
    scans.installOn(*view.viewModel());
    store.installOn(*view.viewModel());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    clickRow(view, "Counter");
    AppDetailPanel *first = view.detailPanel();
    // The store lookup for Counter stays pending as call 0 of the fake store.
    QTest::mouseClick(first->findChild<QPushButton *>("storeLookUp"), Qt::LeftButton);
    QVERIFY(first->viewModel()->isLoadingiTunes());

    clickRow(view, "Text Tool");
    AppDetailPanel *second = view.detailPanel();
    QVERIFY(second != first);
    QCOMPARE(second->app().name(), QString("Text Tool"));
    // Selecting Text Tool starts its own leftover scan, call 1, while Counter's call 0 is still
    // open.
    QVERIFY(second->viewModel()->isLoadingLeftovers());
    QVERIFY(!second->viewModel()->isLoadingiTunes());
    QVERIFY(!second->viewModel()->itunesLookedUp());

    // The first application's lookup and scan end now: the second panel stays as it was.
    iTunesAppInfo counter;
    counter.appName = "Counter";
    counter.description = "Counts.";
    // Both answers are for Counter's calls, made after its panel was replaced.
    store.answer(0, counter);
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(home("Library/Caches/com.example.counter")), 5,
                                 AppLeftover::Kind::cache)});
    // Waits until each answered future's end has been delivered, so the checks below run after any
    // late delivery could have reached the second panel.
    QVERIFY(ViewTesting::endHeard(store.calls.at(0).promise->future()));
    QVERIFY(ViewTesting::endHeard(scans.calls.at(0).promise->future()));
    QVERIFY(!second->viewModel()->itunesInfo());
    QVERIFY(second->viewModel()->isLoadingLeftovers());
    QVERIFY(shown(second, "storeLookUp"));
    // The second scan was made with Text Tool's bundle identifier.
    QCOMPARE(scans.calls.at(1).argument, QString("com.example.texttool"));
}

void tst_AppManagerView::switchingDuringSlowLeftoverScanThenRemoving()
{
    FakeLeftoverScans scans;
    const QString firstBundle = home("Applications/First.app");
    const QString secondBundle = home("Applications/Second.app");
    QVERIFY(makeBundle(firstBundle, {{"CFBundleIdentifier", "com.example.first"}}));
    QVERIFY(makeBundle(secondBundle, {{"CFBundleIdentifier", "com.example.second"}}));
    const QString firstCache = home("Library/Caches/com.example.first");
    // A 500-byte file in First's cache folder, which must survive Second's removal.
    QVERIFY(TestFiles::write(firstCache + "/data", QByteArray(500, 'x')));
    m_state->installedApps()->setScannedApps(
        {AppFixtures::app("First", 400, 1, std::nullopt, firstBundle, "com.example.first"),
         AppFixtures::app("Second", 300, 1, std::nullopt, secondBundle, "com.example.second")});
    AppManagerView view(new AppManagerVM(*m_state));
    scans.installOn(*view.viewModel());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();

    clickRow(view, "First");
    clickRow(view, "Second");
    // One leftover scan per click.
    QCOMPARE(scans.calls.size(), 2);
    // The first application's scan ends while the second is shown; its leftovers stay its own.
    scans.answer(0, {AppLeftover(QUrl::fromLocalFile(firstCache), 500, AppLeftover::Kind::cache)});
    // Delivers First's answer before the second panel is checked.
    QCoreApplication::processEvents();
    QVERIFY(view.detailPanel()->viewModel()->isLoadingLeftovers());
    QVERIFY(view.detailPanel()->viewModel()->leftovers().isEmpty());

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(0); // app and files, while the scan still runs
    QTest::mouseClick(view.detailPanel()->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    // Only Second goes; its scan never answered, so nothing else of it is known to move.
    QTRY_COMPARE(AppFixtures::names(m_state->installedApps()->scannedApps()), QStringList{"First"});
    QVERIFY(!QFileInfo::exists(secondBundle));
    // First's bundle and cache stay on disk even though its own scan found that cache.
    QVERIFY(QFileInfo::exists(firstBundle));
    QVERIFY(QFileInfo::exists(firstCache + "/data"));
    const QJsonArray log = ViewTesting::activityLog();
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value("title").toString(), QString("Second removed"));
    // No leftovers were known for Second, so the log counts 0 files, 0 bytes and one item.
    QCOMPARE(entry.value("detail").toString(), QString("App + 0 leftover files moved to Trash"));
    QCOMPARE(entry.value("bytesAffected").toInteger(), qint64(0));
    QCOMPARE(entry.value("itemCount").toInteger(), qint64(1));
    // Checked again after the log was read, so no later event brings Second back.
    QTRY_COMPARE(AppFixtures::names(m_state->installedApps()->scannedApps()), QStringList{"First"});
}

// The real question: Return takes its default, "Cancel", and nothing moves.
void tst_AppManagerView::returnInTheRemovalDialogMovesNothing()
{
    FakeLeftoverScans scans;
    const QString bundle = home("Applications/Kept.app");
    QVERIFY(makeBundle(bundle, {{"CFBundleIdentifier", "com.example.kept"}}));
    m_state->installedApps()->setScannedApps(
        {AppFixtures::app("Kept", 400, 1, std::nullopt, bundle, "com.example.kept")});
    AppManagerView view(new AppManagerVM(*m_state));
    scans.installOn(*view.viewModel());
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(900, 640);
    view.show();
    clickRow(view, "Kept");
    scans.answer(0, {});
    QTRY_VERIFY(!view.detailPanel()->viewModel()->isLoadingLeftovers());

    QString defaultButton;
    // Runs once the removal question's modal loop is running; with no dialog it closes every
    // window so the click cannot hang the test.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QApplication::closeAllWindows();
            return;
        }
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(view.detailPanel()->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    // Return pressed the default button, whose text was read just before.
    QCOMPARE(defaultButton, QString("Cancel"));
    QVERIFY(QFileInfo::exists(bundle));
    // Either no activity file exists or it holds an empty array: nothing was logged.
    QVERIFY(!QFileInfo::exists(ActivityStore::shared().filePath())
            || QJsonDocument::fromJson(TestFiles::read(ActivityStore::shared().filePath())).array().isEmpty());
    QCOMPARE(m_state->installedApps()->scannedApps().size(), 1);
}

void tst_AppManagerView::namesKeepTheirRoomUnderALargerFont_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::addColumn<int>("width");
    QTest::newRow("usual font") << 0.0 << 900;
    QTest::newRow("16 pt, wide window") << 16.0 << 1400;
}

// The list opens as wide as its names grew with the desktop's font, where the details beside
// it keep their room, so an application's name of a usual length is read whole.
void tst_AppManagerView::namesKeepTheirRoomUnderALargerFont()
{
    QFETCH(qreal, desktopFont);
    QFETCH(int, width);
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    m_state->installedApps()->setScannedApps({AppFixtures::app("Photo Editor Professional", 400, 1)});
    AppManagerView view(new AppManagerVM(*m_state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(width, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Posted events, such as layout passes, are delivered before the painted text is read.
    QVERIFY(ViewTesting::postedEventsDelivered());
    // Collects the text painted on the list's viewport; the whole name must appear there, not an
    // elided form.
    const QStringList drawn = PaintedText::of(view.listView()->viewport());
    QVERIFY2(drawn.contains("Photo Editor Professional"), qPrintable(drawn.join(" | ")));
}

void tst_AppManagerView::screenshots()
{
    FakeLeftoverScans scans;
    // The view fills a fixed 860 by 641 window with no margins, so each grab shows the screen
    // alone.
    QWidget window;
    window.resize(860, 641);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new AppManagerView(new AppManagerVM(*m_state));
    scans.installOn(*view->viewModel());
    QVERIFY(ViewTesting::testListModels(view) > 0);
    layout->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab().save(ViewTesting::shotPath("appManager-empty"));

    // The scan stays pending, so the next grab shows the scanning state.
    QTest::mouseClick(view->findChild<QPushButton *>("scanNow"), Qt::LeftButton);
    window.grab().save(ViewTesting::shotPath("appManager-scanning"));
    QList<AppInfo> apps = AppFixtures::mixed();
    apps.append(AppFixtures::app("An application whose name is far too long to fit in the list column at all", 200, 1));
    // The last one shown is asked about, so it needs a bundle that is really there.
    const QString mailSorter = home("Applications/Mail Sorter.app");
    QVERIFY(makeBundle(mailSorter, {{"CFBundleIdentifier", "com.example.mailsorter"}}));
    // Index 3 is the dailyDriver app, Mail Sorter, replaced with one whose bundle is real because
    // it is the last app shown and the removal question is asked for it.
    apps[3] = AppFixtures::app("Mail Sorter", 1, 50, std::nullopt, mailSorter);
    m_appScans.answerLast(apps);
    QTRY_VERIFY(!m_state->installedApps()->isAppScanning());

    // Sizes in bytes: 3,400,000 for the cache, 120,000 for support, 2,000 for preferences.
    const QList<AppLeftover> leftovers{
        AppLeftover(QUrl::fromLocalFile(home("Library/Caches/com.example.app")), 3'400'000, AppLeftover::Kind::cache),
        AppLeftover(QUrl::fromLocalFile(home("Library/Application Support/Example Application With A Long Name/"
                                             "Some Deeper Folder")),
                    120'000, AppLeftover::Kind::support),
        AppLeftover(QUrl::fromLocalFile(home("Library/Preferences/com.example.app.plist")), 2'000,
                    AppLeftover::Kind::preferences)};
    const QStringList shots{"Photo Editor", "Counter", "Old Game", "Zip Tool", "Beta App", "Mail Sorter"};
    for (qsizetype i = 0; i < shots.size(); ++i) {
        clickRow(*view, shots.at(i));
        // Each click starts a new leftover scan, the latest call; odd indices (Counter, Zip Tool,
        // Mail Sorter) get the three leftovers, the others none.
        scans.answer(scans.calls.size() - 1, i % 2 ? leftovers : QList<AppLeftover>{});
        QTRY_VERIFY(!view->detailPanel()->viewModel()->isLoadingLeftovers());
        QCoreApplication::processEvents();
        const QString category = AppInfo::rawValue(view->detailPanel()->app().usageCategory());
        // Each shot is named after the shown app's category text with its spaces removed.
        window.grab().save(ViewTesting::shotPath("appManager-" + QString(category).remove(u' ')));
    }

    // The removal question as the user sees it, answered with Escape.
    QTimer::singleShot(0, this, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            box->grab().save(ViewTesting::shotPath("appManager-removeDialog"));
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QApplication::closeAllWindows();
        }
    });
    QTest::mouseClick(view->detailPanel()->findChild<QPushButton *>("removeApp"), Qt::LeftButton);
    // The saved shot proves the dialog appeared before Escape closed it.
    QVERIFY(QFileInfo::exists(ViewTesting::shotPath("appManager-removeDialog")));
}

// Widgets are shown, so a full GUI application is created.
QTEST_MAIN(tst_AppManagerView)
#include "tst_AppManagerView.moc"
