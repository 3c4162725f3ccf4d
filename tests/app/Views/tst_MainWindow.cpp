#include "../ViewTesting.h"
#include "Components/EmptyStateView.h"
#include "Components/WindowPlacement.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "TestHome.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/ScreenCatalogue.h"
#include "Views/SidebarView.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using S = Screen;

namespace {
// Calls back when the window it watches is hidden.
class WhenHidden : public QObject
{
public:
    explicit WhenHidden(std::function<void()> hidden) : m_hidden(std::move(hidden)) { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_hidden();
        return false;
    }

private:
    std::function<void()> m_hidden;
};
}

class tst_MainWindow : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

private slots:
    void sidebarListsTwelveScreensInFiveSections()
    {
        const auto sections = ScreenCatalogue::sidebarSections();
        QCOMPARE(sections.size(), 5);
        QStringList headers;
        int rows = 0;
        for (const auto &s : sections) {
            headers << s.header;
            rows += s.screens.size();
        }
        QCOMPARE(headers, (QStringList{"Protect", "Clean", "Organise", "Review", QString()}));
        QCOMPARE(rows, 12);
        QCOMPARE(sections.last().screens, QList<S>{S::settings});
    }

    void eachScreenBuildsItsViewAndTitle_data()
    {
        QTest::addColumn<S>("screen");
        QTest::addColumn<QString>("viewClass");
        QTest::addColumn<bool>("hasRow");
        QTest::newRow("dashboard") << S::dashboard << "DashboardView" << true;
        QTest::newRow("protectedItems") << S::protectedItems << "ProtectedItemsView" << true;
        QTest::newRow("preflight") << S::preflight << "PreflightSummaryView" << false;
        QTest::newRow("backupProgress") << S::backupProgress << "BackupProgressView" << false;
        QTest::newRow("appManager") << S::appManager << "AppManagerView" << true;
        QTest::newRow("junkCleaner") << S::junkCleaner << "JunkCleanerView" << true;
        QTest::newRow("storageBrowser") << S::storageBrowser << "StorageBrowserView" << true;
        QTest::newRow("organizer") << S::organizer << "OrganizerView" << true;
        QTest::newRow("scanResults") << S::scanResults << "ScanResultsView" << true;
        QTest::newRow("activityLog") << S::activityLog << "ActivityLogView" << true;
        QTest::newRow("backupReport") << S::backupReport << "BackupReportView" << true;
        QTest::newRow("restoreBrowser") << S::restoreBrowser << "RestoreBrowserView" << true;
        QTest::newRow("recovery") << S::recovery << "NewMacRecoveryView" << true;
        QTest::newRow("settings") << S::settings << "SettingsView" << true;
    }
    void eachScreenBuildsItsViewAndTitle()
    {
        QFETCH(S, screen);
        QFETCH(QString, viewClass);
        QFETCH(bool, hasRow);
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        MainView *main = window->mainView();
        QVERIFY(main);

        // Reach the screen the way the user does: its sidebar row, or from code for the two
        // screens without one.
        QCOMPARE(main->sidebar()->itemFor(screen) != nullptr, hasRow);
        if (hasRow)
            main->sidebar()->activate(screen);
        else
            app.state().navigator()->open(screen);
        QCOMPARE(app.state().selectedScreen(), std::optional<S>(screen));
        QWidget *view = main->detail()->currentView();
        QVERIFY(view);
        QCOMPARE(QString(view->metaObject()->className()), viewClass);
        QCOMPARE(view->property("screen").toString(), ScreenCatalogue::title(screen));
        QCOMPARE(window->windowTitle(), ScreenCatalogue::title(screen));
        if (!hasRow)
            QVERIFY(main->sidebar()->list()->selectedItems().isEmpty());

        // Leaving and coming back builds a fresh view: the old one with its state is gone.
        QPointer<QWidget> first = view;
        const S other = screen == S::dashboard ? S::settings : S::dashboard;
        app.state().navigator()->open(other);
        QVERIFY(main->detail()->currentView() != first);
        QTRY_VERIFY(first.isNull());
        app.state().navigator()->open(screen);
        QVERIFY(main->detail()->currentView());
        QCOMPARE(QString(main->detail()->currentView()->metaObject()->className()), viewClass);
    }

    // Every part of a screen opens inside its window: none shows, even for a moment, as a window
    // of its own (which flashes on the desktop and takes the keys from the main window).
    void screensShowNoWindowOfTheirOwn()
    {
        class OtherWindows : public QObject
        {
        public:
            explicit OtherWindows(QWidget *main) : m_main(main) { qApp->installEventFilter(this); }
            QStringList shown;

        protected:
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && watched != m_main && watched->isWidgetType()
                    && static_cast<QWidget *>(watched)->isWindow())
                    shown << QStringLiteral("%1 \"%2\"").arg(watched->metaObject()->className(), watched->objectName());
                return false;
            }

        private:
            QWidget *m_main;
        };
        SorvaneApp app;
        MainWindow *window = ViewTesting::openMainWindow(app);
        QVERIFY(window);
        OtherWindows others(window);
        for (const S screen : ScreenCatalogue::allScreens()) {
            app.state().navigator()->open(screen);
            QVERIFY(ViewTesting::postedEventsDelivered());
        }
        QVERIFY2(others.shown.isEmpty(), qPrintable(others.shown.join(", ")));
        QVERIFY(QApplication::activeWindow() == window);
    }

    void protectedItemsAreToldWhatIsNeverBackedUp()
    {
        const auto items = ScreenCatalogue::notBackedUpItems();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0].first, QStringLiteral("Application binaries"));
        QCOMPARE(items[2].second,
                 QStringLiteral("Auto-generated and reproducible \u2014 excluded to keep backups fast and lean."));
        QCOMPARE(items[4].first, QStringLiteral("Hidden and inaccessible files"));
    }

    void sameScreenAgainKeepsTheView()
    {
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        app.state().navigator()->open(S::activityLog);
        QPointer<QWidget> view = window->mainView()->detail()->currentView();
        app.state().navigator()->open(S::activityLog);
        QVERIFY(view);
        QCOMPARE(window->mainView()->detail()->currentView(), view.data());
    }

    // A tap on the dashboard replaces the dashboard itself, card or button included, while the
    // tap is still being delivered.
    void dashboardTapsOpenTheirScreen_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<S>("screen");
        QTest::newRow("Storage card") << "insight_Storage" << S::storageBrowser;
        QTest::newRow("Last Backup card") << "insight_Last Backup" << S::backupReport;
        QTest::newRow("Junk card") << "insight_Junk" << S::junkCleaner;
        QTest::newRow("Apps card") << "insight_Apps" << S::appManager;
        QTest::newRow("Quick Clean") << "quickClean" << S::junkCleaner;
        QTest::newRow("Manage") << "manage" << S::protectedItems;
        QTest::newRow("View Report") << "viewReport" << S::backupReport;
    }
    void dashboardTapsOpenTheirScreen()
    {
        QFETCH(QString, control);
        QFETCH(S, screen);
        SorvaneApp app;
        AppState &state = app.state();
        ViewTesting::leaveHealthAndAppsUnanswered(state);
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile("/mnt/backup")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        state.engine()->setRunning(true);
        state.engine()->setLastReport(BackupReport(QUuid::createUuid(), now, now, {}, "/d", "/d/p", 1, 0, 1, {}, "/m"));
        state.engine()->setRunning(false);
        QTRY_VERIFY(state.lastReport());
        state.setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPointer<DashboardView> dashboard = qobject_cast<DashboardView *>(window->mainView()->detail()->currentView());
        QVERIFY(dashboard);
        dashboard->refresh();
        QWidget *target = dashboard->findChild<QWidget *>(control);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
        QTRY_COMPARE(window->mainView()->detail()->screen(), std::optional<S>(screen));
        QTRY_VERIFY(!dashboard);
        QFile::remove(BackupConfigStore::shared().configPath()); // the next tests start afresh
    }

    void noSelectionShowsTheWelcomePlaceholder()
    {
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        app.state().navigator()->clear();
        auto *welcome = qobject_cast<EmptyStateView *>(window->mainView()->detail()->currentView());
        QVERIFY(welcome);
        QCOMPARE(welcome->title(), QStringLiteral("Welcome to Sorvane"));
        QCOMPARE(welcome->message(), QStringLiteral("Select an item from the sidebar to get started."));
        QCOMPARE(welcome->icon(), QStringLiteral("shippingbox.fill"));
        QVERIFY(window->mainView()->sidebar()->list()->selectedItems().isEmpty());
    }

    void onboardingInOneWindowSwitchesEveryWindow()
    {
        SorvaneApp app;
        MainWindow *a = app.openMainWindow();
        MainWindow *b = app.openMainWindow();
        QVERIFY(a->onboardingView() && b->onboardingView());
        QVERIFY(!a->mainView() && !b->mainView());
        app.state().setOnboardingCompleted(true);
        QVERIFY(a->mainView() && b->mainView());
        QCOMPARE(a->mainView()->detail()->screen(), std::optional<S>(S::dashboard));
        // One state: a selection made in one window shows in the other.
        a->mainView()->sidebar()->activate(S::activityLog);
        QCOMPARE(b->mainView()->detail()->screen(), std::optional<S>(S::activityLog));
    }

    void windowAndSidebarSizeLimits()
    {
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        window->resize(400, 300);
        QVERIFY(window->width() >= 860);
        QVERIFY(window->height() >= 620);
        // The content itself keeps 860 by 620, whole inside the window (below its menu bar).
        MainView *content = window->mainView();
        QTRY_VERIFY(window->rect().contains(QRect(content->mapTo(window, QPoint(0, 0)), content->size())));
        QVERIFY(content->width() >= 860 && content->height() >= 620);
        QWidget *sidebar = window->mainView()->sidebar();
        QCOMPARE(sidebar->minimumWidth(), 220);
        QCOMPARE(sidebar->maximumWidth(), 300);
        window->resize(1200, 800);
        QTRY_COMPARE(sidebar->width(), 240);
    }

    // On a screen too short for the window's smallest height (1366 by 768 at 125 %, less its
    // panel) a screen whose page scrolls by itself is the one thing that scrolls: one scroll bar,
    // not the window's beside the page's, so the wheel and the keys move the same thing.
    void shortScreenScrollsOnce_data()
    {
        QTest::addColumn<S>("screen");
        for (const auto &section : ScreenCatalogue::sidebarSections())
            for (S screen : section.screens)
                QTest::newRow(qPrintable(ScreenCatalogue::title(screen))) << screen;
    }

    void shortScreenScrollsOnce()
    {
        QFETCH(S, screen);
        SorvaneApp app;
        ViewTesting::leaveHealthAndAppsUnanswered(app.state());
        // Folders and a destination make the dashboard taller than the window.
        app.state().setSelectedDestination(
            BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.filePath("Backups"))));
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        window->fitTo(QRect(0, 0, 1093, 584));
        window->resize(window->minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->height() < MainView::kMinimumHeight);
        window->mainView()->sidebar()->activate(screen);
        auto *fit = window->findChild<QScrollArea *>("windowScroll");
        QVERIFY(fit);
        QTRY_VERIFY(window->mainView()->detail()->currentView()->isVisible());
        const auto barsSideBySide = [&] {
            if (!fit->verticalScrollBar()->isVisible())
                return false;
            const int edge = fit->viewport()->mapTo(window, QPoint(fit->viewport()->width(), 0)).x();
            for (QScrollBar *bar : window->mainView()->findChildren<QScrollBar *>())
                if (bar->orientation() == Qt::Vertical && bar->isVisible()
                    && edge - bar->mapTo(window, QPoint(bar->width(), 0)).x() < 40)
                    return true;
            return false;
        };
        // Settled: each page lays itself out for the room it has.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        window->grab().save(ViewTesting::shotPath("short-screen-" + ScreenCatalogue::title(screen)));
        QVERIFY(!barsSideBySide());
        // Whatever does not fit can still be reached: the window's content is never cut below
        // what its screens need.
        QVERIFY(window->mainView()->height() >= window->mainView()->minimumSizeHint().height());
    }

    void minimumSizeKeepsEveryTextWhole()
    {
        SorvaneApp app;
        ViewTesting::leaveHealthAndAppsUnanswered(app.state());
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        window->resize(860, 620);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QString shots = QDir::currentPath() + "/screenshots";
        QDir().mkpath(shots);
        window->grab().save(shots + "/main-window-minimum.png");
        // Every label of the sidebar and the dashboard gets at least the width its text needs.
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable("clipped: " + label->text()));
        }
    }

    // Clicking another window and back hands the keyboard focus back to the sidebar list, which
    // has no row for these two screens: that must not choose a screen by itself.
    void focusElsewhereAndBackKeepsTheScreen_data()
    {
        QTest::addColumn<S>("screen");
        QTest::addColumn<bool>("settingsWindow");
        QTest::newRow("preflight, Settings window") << S::preflight << true;
        QTest::newRow("preflight, another window") << S::preflight << false;
        QTest::newRow("backup progress, Settings window") << S::backupProgress << true;
        QTest::newRow("backup progress, another window") << S::backupProgress << false;
    }
    void focusElsewhereAndBackKeepsTheScreen()
    {
        QFETCH(S, screen);
        QFETCH(bool, settingsWindow);
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        MainView *main = window->mainView();
        main->sidebar()->activate(S::protectedItems);
        main->sidebar()->list()->setFocus(Qt::MouseFocusReason);
        app.state().navigator()->open(screen);
        QTRY_VERIFY(main->detail()->currentView()->isVisible());
        QPointer<QWidget> view = main->detail()->currentView();

        QWidget elsewhere;
        QWidget *other = &elsewhere;
        if (settingsWindow) {
            other = app.showSettings();
        } else {
            elsewhere.resize(300, 200);
            elsewhere.show();
            elsewhere.activateWindow();
        }
        QVERIFY(QTest::qWaitForWindowActive(other));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();

        QCOMPARE(app.state().selectedScreen(), std::optional<S>(screen));
        QVERIFY(view);
        QCOMPARE(main->detail()->currentView(), view.data());
        QVERIFY(main->sidebar()->list()->selectedItems().isEmpty());
        // A row the user picks still chooses its screen, with the keyboard too.
        QTest::keyClick(main->sidebar()->list(), Qt::Key_Down);
        QVERIFY(app.state().selectedScreen() != std::optional<S>(screen));
    }

    // The keyboard starts at the sidebar: from where the window starts, the first Tab stop is
    // the sidebar list, every later one lies in the screen shown, and the walk comes back to the
    // sidebar.
    void tabStartsAtTheSidebar_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("opened on the main view") << "main";
        QTest::newRow("after the onboarding") << "onboarding";
        QTest::newRow("after another screen was chosen") << "another screen";
    }
    void tabStartsAtTheSidebar()
    {
        QFETCH(QString, start);
        SorvaneApp app;
        ViewTesting::leaveHealthAndAppsUnanswered(app.state());
        if (start != "onboarding")
            app.state().setOnboardingCompleted(true);
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (start == "onboarding")
            app.state().setOnboardingCompleted(true);
        if (start == "another screen")
            app.state().navigator()->open(S::activityLog);
        QListWidget *sidebar = window->mainView()->sidebar()->list();
        QWidget *detail = window->mainView()->detail();
        // The screen shows its controls a turn after it is built.
        QTRY_VERIFY(detail->findChild<QPushButton *>() && detail->findChild<QPushButton *>()->isVisible());

        QWidget *first = QApplication::focusWidget();
        if (!first || first == window || !first->isVisible()) {
            QTest::keyClick(window, Qt::Key_Tab);
            first = QApplication::focusWidget();
        }
        QVERIFY(first);
        QCOMPARE(first->objectName(), sidebar->objectName());
        QWidget *at = first;
        int stops = 0;
        do {
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            QVERIFY(at);
            QVERIFY2(at == sidebar || (detail->isAncestorOf(at) && at->isVisible()), qPrintable(at->objectName()));
        } while (at != sidebar && ++stops < 100);
        QCOMPARE(at, sidebar);
        QVERIFY2(stops > 0, "the screen has no Tab stop");
    }

    // Where the keyboard is shows plainly (a contrast of 3:1 with what was there, all around):
    // the sidebar's row, selected or not, and the page of the screen, which takes the keyboard
    // to scroll.
    void focusIsPlainToSee_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::FocusReason>("how");
        for (const char *target : {"the selected row", "another row", "the page"}) {
            QTest::newRow(target) << false << target << Qt::TabFocusReason;
            QTest::newRow(QByteArray(target) + ", dark") << true << target << Qt::TabFocusReason;
        }
        QTest::newRow("the page, from Shift+Tab") << false << "the page" << Qt::BacktabFocusReason;
        // A click on the page's text gives it the keyboard too, but the mouse needs no ring.
        QTest::newRow("the page, clicked") << false << "the page" << Qt::MouseFocusReason;
    }
    void focusIsPlainToSee()
    {
        QFETCH(bool, dark);
        QFETCH(QString, target);
        QFETCH(Qt::FocusReason, how);
        const ViewTesting::ScopedAppearance appearance(dark);
        SorvaneApp app;
        MainWindow *window = ViewTesting::openMainWindow(app);
        QVERIFY(window);
        SidebarView *sidebar = window->mainView()->sidebar();
        QListWidget *list = sidebar->list();
        QWidget *holder = list->viewport();
        QWidget *focused = list;
        QRect mark; // in the holder; the ring lies along its edge
        if (target == "the page") {
            focused = window->mainView()->detail()->findChild<QScrollArea *>();
            QVERIFY(focused);
            holder = focused;
            mark = focused->rect();
        } else {
            QListWidgetItem *item = sidebar->itemFor(target == "the selected row" ? S::dashboard : S::activityLog);
            list->selectionModel()->setCurrentIndex(list->indexFromItem(item), QItemSelectionModel::NoUpdate);
            mark = list->visualItemRect(item).adjusted(8, 1, -8, -1); // the row's pill
        }
        window->mainView()->detail()->setFocus(Qt::OtherFocusReason);
        QVERIFY(!focused->hasFocus());
        const QImage before = holder->grab().toImage();
        focused->setFocus(how);
        QVERIFY(focused->hasFocus());
        if (focused == list)
            QCOMPARE(list->currentItem()->isSelected(), target == "the selected row");
        const QImage after = holder->grab().toImage();
        window->grab().save(
            ViewTesting::shotPath(QString("focus-%1%2").arg(target, dark ? "-dark" : "").replace(' ', '-')));
        QCOMPARE(after.size(), before.size());
        int marked = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x) {
                const double a = ViewTesting::luminance(before.pixelColor(x, y));
                const double b = ViewTesting::luminance(after.pixelColor(x, y));
                if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0)
                    ++marked;
            }
        const int perimeter = 2 * (mark.width() + mark.height());
        if (how == Qt::MouseFocusReason)
            QCOMPARE(marked, 0);
        else
            QVERIFY2(marked >= perimeter,
                     qPrintable(QString("%1 marked of a perimeter of %2").arg(marked).arg(perimeter)));
    }

    void quitHasItsShortcutOnEveryDesktop()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        QPointer<MainWindow> window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QAction *quit = nullptr;
        for (QAction *action : window->findChildren<QAction *>())
            if (action->text() == "Quit Sorvane")
                quit = action;
        QVERIFY(quit);
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window || !window->isVisible());
    }

    void placementOverTheRequestingWindow_data()
    {
        QTest::addColumn<QRect>("reference");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("cascaded");
        QTest::addColumn<QPoint>("centred");
        const QRect screen(0, 0, 1600, 1000);
        QTest::newRow("room to spare") << QRect(200, 100, 1000, 700) << QSize(450, 300) << screen << QPoint(228, 128)
                                       << QPoint(475, 300);
        QTest::newRow("near the bottom right")
            << QRect(500, 300, 1000, 700) << QSize(1000, 700) << screen << QPoint(528, 300) << QPoint(500, 300);
        QTest::newRow("screen with an offset") << QRect(1700, 50, 900, 650) << QSize(860, 641)
                                               << QRect(1600, 30, 1280, 1000) << QPoint(1728, 78) << QPoint(1720, 54);
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 1180, 800) << QSize(1180, 800) << QRect(0, 0, 800, 600) << QPoint(0, 0) << QPoint(0, 0);
    }
    void placementOverTheRequestingWindow()
    {
        QFETCH(QRect, reference);
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, cascaded);
        QFETCH(QPoint, centred);
        QCOMPARE(WindowPlacement::cascadedPosition(reference, size, available), cascaded);
        QCOMPARE(WindowPlacement::centredPosition(reference, size, available), centred);
    }

    // A window's size is cut down to what the available area holds with the window's frame
    // around it, and only where it must be.
    void fittedSizeLeavesRoomForTheFrame_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("fitted");
        const QSize first(1180, 801);
        QTest::newRow("room to spare") << first << QRect(0, 32, 1920, 1048) << first;
        QTest::newRow("150 % of 1920 by 1080") << first << QRect(0, 0, 1280, 720) << QSize(1180, 672);
        QTest::newRow("200 % of 1920 by 1080") << first << QRect(0, 0, 960, 540) << QSize(944, 492);
        QTest::newRow("just the frame's room") << QSize(860, 641) << QRect(100, 0, 876, 689) << QSize(860, 641);
        QTest::newRow("smaller than the smallest size") << QSize(860, 641) << QRect(0, 0, 1093, 584) << QSize(860, 536);
        QTest::newRow("area not known") << first << QRect() << first;
        QTest::newRow("area smaller than a frame") << first << QRect(0, 0, 10, 10) << first;
    }
    void fittedSizeLeavesRoomForTheFrame()
    {
        QFETCH(QSize, wanted);
        QFETCH(QRect, available);
        QFETCH(QSize, fitted);
        QCOMPARE(WindowPlacement::fittedSize(wanted, available), fitted);
    }

    void newWindowsOpenOverTheMainWindow()
    {
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        MainWindow *first = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        const QRect available = first->screen()->availableGeometry();
        // Placed where it lands on a screen with room, its frame counted; not left where the
        // window system puts it.
        const QSize frame = WindowPlacement::kFrameRoom;
        QCOMPARE(first->pos(), WindowPlacement::centredPosition(available, first->size() + frame, available));
        first->move(available.topLeft() + QPoint(40, 30));
        emit first->newWindowRequested();
        MainWindow *second = app.mainWindows().last();
        QVERIFY(second != first);
        QCOMPARE(second->pos(),
                 WindowPlacement::cascadedPosition(first->frameGeometry(), second->size() + frame, available));
        SettingsWindow *settings = app.showSettings(second);
        QCOMPARE(settings->pos(),
                 WindowPlacement::centredPosition(second->frameGeometry(), settings->size() + frame, available));
    }

    // Quitting while a backup runs ends the run as "Cancel Backup" does and quits only once it
    // is recorded: the last window stays meanwhile, and says so. Closing the last window is
    // quitting, whichever window that is.
    void quittingDuringABackupRecordsTheRunFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Quit Sorvane") << "quit";
        QTest::newRow("the last main window closed") << "close";
        QTest::newRow("the settings window closed last") << "settings last";
    }
    void quittingDuringABackupRecordsTheRunFirst()
    {
        QFETCH(QString, how);
        QFile::remove(BackupConfigStore::shared().configPath());
        QFile::remove(ActivityStore::shared().filePath());
        // More files than the run lets wait for the main thread: it cannot end before the main
        // thread, which asks to quit in the same turn as it starts the run, looks at it again.
        const QString source = m_home.path() + "/Projects";
        if (!QFileInfo::exists(m_home.path() + "/Backups")) {
            for (int i = 0; i < 9000; ++i)
                QVERIFY(TestFiles::write(QString("%1/d%2/f%3.txt").arg(source).arg(i / 500).arg(i), "x"));
            QVERIFY(TestFiles::makeDir(m_home.path() + "/Backups"));
        }
        SorvaneApp app;
        app.state().setOnboardingCompleted(true);
        QPointer<MainWindow> window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPointer<QWidget> settings;
        if (how == "settings last") {
            settings = app.showSettings(window);
            QVERIFY(QTest::qWaitForWindowExposed(settings));
        }
        // Whether the run was on record by the time the main window went.
        bool recordedWhenHidden = false;
        WhenHidden watch([&] {
            recordedWhenHidden = BackupConfigStore::shared().load().lastReport.has_value()
                                 && ActivityStore::shared().load().size() == 1;
        });
        window->installEventFilter(&watch);

        bool stayedAndSaidSo = false;
        bool waitsForTheRun = false;
        bool quitWithAWindowLeft = false;
        QTimer::singleShot(0, &app, [&] {
            app.state().engine()->startBackup(
                BackupJob({BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(source), true)},
                          BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/Backups")),
                          QDateTime::currentDateTimeUtc()));
            if (how == "quit") {
                for (QAction *action : window->findChildren<QAction *>())
                    if (action->text() == "Quit Sorvane")
                        action->trigger();
            } else if (how == "close") {
                window->close();
            } else {
                window->close(); // the settings window is still there: nothing quits yet
                quitWithAWindowLeft = app.isQuitting();
                settings->close();
            }
            stayedAndSaidSo =
                how == "settings last"
                || (window && window->isVisible()
                    && window->windowTitle() == QStringLiteral("Stopping the backup before quitting\u2026"));
        });
        // The quit was asked for while the run went on, and waited for its record.
        connect(&app.state(), &AppState::runRecorded, this, [&] { waitsForTheRun = app.isQuitting(); });
        // Should the application never quit, the test ends rather than hangs.
        QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0); // returns once the application quits
        QVERIFY(stayedAndSaidSo);
        QVERIFY(waitsForTheRun);
        QVERIFY(!quitWithAWindowLeft);
        QVERIFY(!window || !window->isVisible());
        if (how != "settings last")
            QVERIFY(recordedWhenHidden);

        // Recorded exactly as a cancelled run: the last report, the activity entry, the alert at
        // the next start.
        const AppConfiguration saved = BackupConfigStore::shared().load();
        QVERIFY(saved.lastReport);
        QVERIFY(saved.lastReport->errors.contains("Backup cancelled: not every file was copied."));
        QVERIFY(!saved.lastBackupTime);
        const QList<ActivityEntry> log = ActivityStore::shared().load();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().title, QStringLiteral("Backup cancelled"));
        AppState restarted;
        QCOMPARE(restarted.alerts().size(), 1);
        QCOMPARE(restarted.alerts().first().title, QStringLiteral("Backup cancelled"));
    }

    void settingsWindowHasAFixedFrame()
    {
        SorvaneApp app;
        SettingsWindow *settings = app.showSettings();
        QCOMPARE(settings->size(), QSize(450, 300));
        QCOMPARE(settings->minimumSize(), settings->maximumSize());
        QCOMPARE(app.showSettings(), settings);
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
