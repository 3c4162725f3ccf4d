#include "../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "FixtureTree.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "TestHome.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/SidebarView.h"
#include "Views/Storage/StorageBrowserView.h"

#include <QAbstractItemView>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using S = Screen;

// The screens that scroll as a whole page, in one window: the action in their heading stands at
// one place on every screen, and stays there when the page grows long enough to scroll.
class tst_ScrollingScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headerActionsLineUp();
    void headerActionStaysWhenTheBarComes_data();
    void headerActionStaysWhenTheBarComes();
    void keysComingBackShowTheirControl_data();
    void keysComingBackShowTheirControl();
    void rowOfTheKeysStaysInView_data();
    void rowOfTheKeysStaysInView();
    void pageGoesToItsEndsFromTheKeys();

private:
    // A window of the first size on the dashboard, with a destination, a folder and a report.
    MainWindow *openWindow(SorvaneApp &app);
    // The screen's view once it is laid out; nullptr where events never stop coming.
    QWidget *show(MainWindow *window, S screen);
    // How far the named button's trailing edge stands from the screen's.
    static int trailingInset(QWidget *screen, const QString &button);
    // Fills the screen until its page is taller than the window; false where it cannot.
    bool grow(SorvaneApp &app, QWidget *view, S screen, AppPlatform::ScopedScriptedDialogs &dialogs);
    // A window of `app` (at its smallest size where asked) on `screen`, grown: the screen's
    // view; nullptr where it cannot be had.
    QWidget *showGrown(SorvaneApp &app, S screen, AppPlatform::ScopedScriptedDialogs &dialogs, bool smallest = false);

    TestHome m_home;
};

namespace {
BackupReport report(const QString &home, int errors)
{
    const QDateTime end = QDateTime::currentDateTimeUtc();
    QStringList texts;
    for (int i = 0; i < errors; ++i)
        texts << QString("Skip %1/Documents/file %2.txt: Permission denied").arg(home).arg(i);
    const QString latest = home + "/Backups/Sorvane/Machine/Latest";
    return BackupReport(QUuid::createUuid(), end.addSecs(-20), end, {home + "/Documents"}, home + "/Backups",
                        latest + "/Personal Files", 12, errors, 4096, texts, latest + "/recovery-manifest.json");
}

FullScanReport scanReport(int findings)
{
    QList<ScanFinding> list;
    for (int i = 0; i < findings; ++i)
        list << ScanFinding(ScanFinding::Category::junk, QString("Finding %1").arg(i), "Some detail", 1000,
                            ScanFinding::Action::navigateTo("Junk Cleaner"), ScanFinding::Severity::medium);
    return FullScanReport(QDateTime::currentDateTimeUtc(), list, 1000 * findings,
                          HealthScore(HealthScore::Grade::b, 78, "x", 1, 2, 3, 30, 24, 24));
}
}

void tst_ScrollingScreens::initTestCase()
{
    QStringList snapshots{"Backups/Sorvane/Machine/Latest/"};
    for (int day = 1; day <= 28; ++day)
        snapshots << QString("Backups/Sorvane/Machine/Snapshots/2024-01-%1-1200/").arg(day, 2, 10, QChar('0'));
    QStringList many;
    for (int i = 1; i <= 40; ++i)
        many << QString("Many/file %1.txt:%2").arg(i).arg(i * 100);
    QVERIFY(FixtureTree::build(m_home.path(), QStringList{"Documents/a.txt:10"} + snapshots + many));
}

MainWindow *tst_ScrollingScreens::openWindow(SorvaneApp &app)
{
    ViewTesting::forgetConfiguration(m_home);
    AppState &state = app.state();
    state.health()->setProvider([](const std::optional<QDateTime> &) {
        return QtFuture::makeReadyFuture(HealthScore(HealthScore::Grade::b, 78, "Fine.", 1, 2, 3, 30, 24, 24));
    });
    state.installedApps()->setProvider([] { return QtFuture::makeReadyFuture(QList<AppInfo>()); });
    state.addCustomSource(QUrl::fromLocalFile(m_home.filePath("Documents")));
    state.setSelectedDestination(
        BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.filePath("Backups"))));
    state.engine()->setRunning(true);
    state.engine()->setLastReport(report(m_home.path(), 0));
    state.engine()->setRunning(false);
    state.setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    window->resize(MainWindow::kFirstContentSize + QSize(0, window->menuWidget()->sizeHint().height()));
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

QWidget *tst_ScrollingScreens::show(MainWindow *window, S screen)
{
    window->mainView()->sidebar()->activate(screen);
    QWidget *view = window->mainView()->detail()->currentView();
    if (!ViewTesting::postedEventsDelivered())
        return nullptr;
    return view;
}

int tst_ScrollingScreens::trailingInset(QWidget *screen, const QString &button)
{
    auto *b = screen->findChild<QPushButton *>(button);
    if (!b || !b->isVisible())
        return -1;
    return screen->width() - b->mapTo(screen, QPoint(b->width(), 0)).x();
}

// Going from screen to screen, the heading's action does not jump sideways, whether the screen
// scrolls or not.
void tst_ScrollingScreens::headerActionsLineUp()
{
    SorvaneApp app;
    MainWindow *window = openWindow(app);
    QVERIFY(window);
    const QList<QPair<S, QString>> actions{{S::dashboard, "backupNow"},
                                           {S::protectedItems, "resetToDefaults"},
                                           {S::backupReport, "openDestination"},
                                           {S::restoreBrowser, "openBackupFolder"},
                                           {S::scanResults, "fullScan"},
                                           {S::storageBrowser, "chooseFolder"}};
    QStringList insets;
    QSet<int> distinct;
    for (const auto &[screen, button] : actions) {
        QWidget *view = show(window, screen);
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        QTRY_VERIFY(trailingInset(view, button) >= 0);
        const int inset = trailingInset(view, button);
        insets << QString("%1: %2").arg(button).arg(inset);
        distinct << inset;
    }
    QVERIFY2(distinct.size() == 1, qPrintable(insets.join(", ")));
}

void tst_ScrollingScreens::headerActionStaysWhenTheBarComes_data()
{
    QTest::addColumn<S>("screen");
    QTest::addColumn<QString>("button");
    QTest::newRow("Scan Results") << S::scanResults << "fullScan";
    QTest::newRow("Restore Browser") << S::restoreBrowser << "openBackupFolder";
    QTest::newRow("Backup Report") << S::backupReport << "openDestination";
}

// A page that grows long enough to scroll keeps its heading's action where it was: the bar
// comes into room kept for it, and nothing moves under the pointer.
void tst_ScrollingScreens::headerActionStaysWhenTheBarComes()
{
    QFETCH(S, screen);
    QFETCH(QString, button);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    MainWindow *window = openWindow(app);
    QVERIFY(window);
    QWidget *view = show(window, screen);
    QVERIFY(view);
    QTRY_VERIFY(trailingInset(view, button) >= 0);
    auto *page = view->findChild<QScrollArea *>();
    QVERIFY(page);
    QVERIFY2(!page->verticalScrollBar()->isVisible(), "the page scrolls before it grows");
    const int before = trailingInset(view, button);
    QVERIFY(grow(app, view, screen, dialogs));
    QTRY_VERIFY(page->verticalScrollBar()->isVisible());
    QVERIFY(ViewTesting::postedEventsDelivered());
    QTRY_VERIFY(trailingInset(view, button) >= 0);
    QCOMPARE(trailingInset(view, button), before);
}

bool tst_ScrollingScreens::grow(SorvaneApp &app, QWidget *view, S screen, AppPlatform::ScopedScriptedDialogs &dialogs)
{
    switch (screen) {
    case S::scanResults: {
        auto *results = qobject_cast<ScanResultsView *>(view);
        results->viewModel()->setScanner([](const std::optional<QDateTime> &, const QList<AppInfo> &) {
            return QtFuture::makeReadyFuture(scanReport(30));
        });
        results->findChild<QPushButton *>("fullScan")->click();
        return QTest::qWaitFor([&] { return results->viewModel()->report().has_value(); });
    }
    case S::restoreBrowser:
        dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.filePath("Backups/Sorvane/Machine"))};
        view->findChild<QPushButton *>("openBackupFolder")->click();
        return QTest::qWaitFor([&] { return qobject_cast<RestoreBrowserView *>(view)->latestURL().has_value(); });
    case S::backupReport:
        app.state().engine()->setRunning(true);
        app.state().engine()->setLastReport(report(m_home.path(), 30));
        app.state().engine()->setRunning(false);
        return true;
    case S::storageBrowser: {
        StorageBrowserVM *vm = qobject_cast<StorageBrowserView *>(view)->viewModel();
        vm->navigate(QUrl::fromLocalFile(m_home.filePath("Many")));
        return QTest::qWaitFor([&] { return !vm->isScanning() && vm->currentNodes().size() == 40; });
    }
    case S::dashboard:
        return true;
    default:
        return false;
    }
}

QWidget *tst_ScrollingScreens::showGrown(SorvaneApp &app, S screen, AppPlatform::ScopedScriptedDialogs &dialogs,
                                         bool smallest)
{
    MainWindow *window = openWindow(app);
    if (!window)
        return nullptr;
    if (smallest)
        window->resize(window->minimumSize());
    QWidget *view = show(window, screen);
    return view && grow(app, view, screen, dialogs) ? view : nullptr;
}

namespace {
// The part of `control` that shows the keys are on it (a list's row with the keys, else the
// whole control) lies within what the page shows.
bool inView(QScrollArea *page, QWidget *control)
{
    QRect mark(QPoint(), control->size());
    if (auto *list = qobject_cast<QAbstractItemView *>(control)) {
        mark = list->visualRect(list->currentIndex());
        if (mark.isEmpty())
            return false;
        mark.moveTopLeft(list->viewport()->mapTo(control, mark.topLeft()));
    }
    mark.moveTopLeft(control->mapTo(page->viewport(), mark.topLeft()));
    return page->viewport()->rect().contains(mark);
}
}

void tst_ScrollingScreens::keysComingBackShowTheirControl_data()
{
    QTest::addColumn<S>("screen");
    QTest::newRow("Dashboard") << S::dashboard;
    QTest::newRow("Backup Report") << S::backupReport;
    QTest::newRow("Restore Browser") << S::restoreBrowser;
}

// Shift+Tab from the sidebar brings the keys back to the last control of a page taller than
// the window: the page scrolls to show it, as Tab does from control to control on the page.
void tst_ScrollingScreens::keysComingBackShowTheirControl()
{
    QFETCH(S, screen);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    QWidget *view = showGrown(app, screen, dialogs, true);
    QVERIFY(view);
    auto *window = qobject_cast<MainWindow *>(view->window());
    auto *page = view->findChild<QScrollArea *>();
    QVERIFY(page);
    QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QListWidget *sidebar = window->mainView()->sidebar()->list();
    sidebar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sidebar, Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget *control = QApplication::focusWidget();
    QVERIFY(control && page->widget()->isAncestorOf(control));
    QVERIFY(ViewTesting::postedEventsDelivered());
    QVERIFY2(inView(page, control), qPrintable(control->objectName() + " " + control->metaObject()->className()));
}

void tst_ScrollingScreens::rowOfTheKeysStaysInView_data()
{
    QTest::addColumn<S>("screen");
    QTest::addColumn<bool>("largestFiles");
    QTest::newRow("Scan Results") << S::scanResults << false;
    QTest::newRow("Restore Browser") << S::restoreBrowser << false;
    QTest::newRow("Storage Browser") << S::storageBrowser << false;
    QTest::newRow("Storage Browser, Largest Files") << S::storageBrowser << true;
}

// A list as tall as its rows, on a page that scrolls: the row the arrows (End, Up, Down) take
// the keys to comes into view.
void tst_ScrollingScreens::rowOfTheKeysStaysInView()
{
    QFETCH(S, screen);
    QFETCH(bool, largestFiles);
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    QWidget *view = showGrown(app, screen, dialogs);
    QVERIFY(view);
    QListView *list = nullptr;
    if (auto *storage = qobject_cast<StorageBrowserView *>(view)) {
        if (largestFiles) {
            storage->viewModel()->setViewMode(StorageBrowserVM::ViewMode::largest);
            QTRY_VERIFY(!storage->viewModel()->isLoadingLargest() && storage->largestList()->model()->rowCount() == 40);
        }
        list = largestFiles ? storage->largestList() : storage->nodeList();
    } else if (auto *results = qobject_cast<ScanResultsView *>(view)) {
        list = results->findingList();
    } else if (auto *restore = qobject_cast<RestoreBrowserView *>(view)) {
        list = restore->snapshotList();
    }
    QVERIFY(list);
    auto *page = view->findChild<QScrollArea *>();
    QTRY_VERIFY(list->isVisible() && page->verticalScrollBar()->maximum() > 0);
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QVERIFY(inView(page, list));
    QTest::keyClick(list, Qt::Key_End);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QVERIFY2(inView(page, list), "the last row");
    for (int i = 0; i < list->model()->rowCount(); ++i)
        QTest::keyClick(list, Qt::Key_Up);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QVERIFY2(inView(page, list), "the first row");
    const int first = list->currentIndex().row();
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QVERIFY(list->currentIndex().row() >= first + 12);
    QVERIFY2(inView(page, list), "a row reached with Down");
}

// A page with the keys scrolls to its end with End and back to its top with Home, as it does
// by pages and lines with the Page keys and the arrows.
void tst_ScrollingScreens::pageGoesToItsEndsFromTheKeys()
{
    AppPlatform::ScopedScriptedDialogs dialogs;
    SorvaneApp app;
    QWidget *view = showGrown(app, S::backupReport, dialogs);
    QVERIFY(view);
    auto *page = view->findChild<QScrollArea *>();
    QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
    page->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page, Qt::Key_End);
    QCOMPARE(page->verticalScrollBar()->value(), page->verticalScrollBar()->maximum());
    QTest::keyClick(page, Qt::Key_Home);
    QCOMPARE(page->verticalScrollBar()->value(), 0);
}

QTEST_MAIN(tst_ScrollingScreens)
#include "tst_ScrollingScreens.moc"
