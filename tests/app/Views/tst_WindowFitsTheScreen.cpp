#include "../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "Components/WindowPlacement.h"
#include "FixtureTree.h"
#include "Models/BackupManifest.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "TestHome.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/SidebarView.h"

#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

// The windows on the screens people have: a 1920 by 1080 screen scaled to 150 % (1280 by 720
// device-independent pixels), and a 1366 by 768 screen scaled to 125 % whose area, less a
// panel, is smaller than the main window's smallest size. The test platform shows both, side
// by side, from the start of the program.
class tst_WindowFitsTheScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsOpenInsideTheScreen_data();
    void windowsOpenInsideTheScreen();
    void whatTheProgramShowsComesIntoView_data();
    void whatTheProgramShowsComesIntoView();

private:
    // A backup that can start at once: a folder, a destination, the onboarding done.
    void prepare(AppState &state) const;
    // Shows `anchor`, the window already on `target` that asks for the new ones.
    static bool placeAnchor(QWidget &anchor, QScreen *target);

    TestHome m_home;
};

namespace {
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Whether `part` (its top, for one taller than the window) can be seen: inside the window and
// inside every scroll area it lies in.
bool seen(QWidget *part)
{
    QWidget *window = part->window();
    QRect rect(part->mapTo(window, QPoint(0, 0)), QSize(part->width(), std::min(part->height(), 40)));
    if (!window->rect().contains(rect))
        return false;
    for (QWidget *p = part->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(part)) {
            const QRect viewport(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
            if (!viewport.contains(rect))
                return false;
        }
    return true;
}

// The window as the user sees it, its frame included, inside the area it may take.
bool inside(const QWidget *window, const QRect &available)
{
    return available.contains(window->frameGeometry());
}
}

void tst_WindowFitsTheScreen::initTestCase()
{
    QVERIFY(screenNamed("scaled"));
    QVERIFY(screenNamed("small"));
    QCOMPARE(screenNamed("scaled")->devicePixelRatio(), 1.5);
    QVERIFY(FixtureTree::build(m_home.path(), {"Documents/a.txt:10", "Backups/"}));
}

void tst_WindowFitsTheScreen::prepare(AppState &state) const
{
    ViewTesting::leaveHealthAndAppsUnanswered(state);
    state.addCustomSource(QUrl::fromLocalFile(m_home.filePath("Documents")));
    state.setSelectedDestination(
        BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.filePath("Backups"))));
    state.setOnboardingCompleted(true);
}

bool tst_WindowFitsTheScreen::placeAnchor(QWidget &anchor, QScreen *target)
{
    anchor.resize(200, 100);
    anchor.move(target->availableGeometry().topLeft() + QPoint(20, 20));
    anchor.show();
    return QTest::qWaitForWindowExposed(&anchor) && QTest::qWaitFor([&] { return anchor.screen() == target; });
}

void tst_WindowFitsTheScreen::windowsOpenInsideTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("roomForTheSmallestSize");
    QTest::newRow("150 %") << "scaled" << true;
    QTest::newRow("smaller than the smallest size") << "small" << false;
}

// The first main window, a second one cascaded from it and the settings window open whole on
// the screen they are asked from, and the preflight's buttons can be reached: in view where the
// screen has room for the window's smallest size, by scrolling the window where it has not.
void tst_WindowFitsTheScreen::windowsOpenInsideTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(bool, roomForTheSmallestSize);
    QScreen *target = screenNamed(screen);
    const QRect available = target->availableGeometry();
    ViewTesting::forgetConfiguration(m_home);
    SorvaneApp app;
    AppState &state = app.state();
    prepare(state);

    // A window already on that screen asks for the new ones.
    QWidget anchor;
    QVERIFY(placeAnchor(anchor, target));

    MainWindow *window = app.openMainWindow(&anchor);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY2(inside(window, available), qPrintable(QString("%1x%2+%3+%4")
                                                           .arg(window->frameGeometry().width())
                                                           .arg(window->frameGeometry().height())
                                                           .arg(window->frameGeometry().x())
                                                           .arg(window->frameGeometry().y())));
    QVERIFY(window->minimumWidth() + WindowPlacement::kFrameRoom.width() <= available.width());
    QVERIFY(window->minimumHeight() + WindowPlacement::kFrameRoom.height() <= available.height());
    // The content keeps the smallest width it was drawn for, and at least the height its screen
    // needs: the height it was drawn for where the screen has room.
    MainView *main = window->mainView();
    QVERIFY(main->width() >= MainView::kMinimumWidth && main->height() >= main->minimumSizeHint().height());
    QVERIFY(main->height() >= MainView::kMinimumHeight || !roomForTheSmallestSize);

    emit window->newWindowRequested();
    MainWindow *second = app.mainWindows().last();
    QVERIFY(second != window);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QTRY_VERIFY(inside(second, available));
    second->close();

    SettingsWindow *settings = app.showSettings(window);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QTRY_VERIFY(inside(settings, available));
    settings->close();

    state.startBackup();
    auto *preflight = qobject_cast<PreflightSummaryView *>(main->detail()->currentView());
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    auto *scroll = window->findChild<QScrollArea *>("windowScroll");
    QVERIFY(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The window scrolls only where the screen is smaller than the window's smallest size, and
    // then only where the page does not scroll by itself: one scroll bar, never two.
    QVERIFY(!bar->isVisible() || !roomForTheSmallestSize);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible() || !roomForTheSmallestSize);
    bar->setValue(bar->maximum());
    for (QScrollArea *page : preflight->findChildren<QScrollArea *>()) {
        QVERIFY(!bar->isVisible() || !page->verticalScrollBar()->isVisible());
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    }
    for (const char *name : {"cancel", "confirm"}) {
        auto *button = preflight->findChild<QPushButton *>(name);
        QVERIFY(button);
        QTRY_VERIFY2(window->rect().contains(QRect(button->mapTo(window, QPoint(0, 0)), button->size())), name);
    }
}

void tst_WindowFitsTheScreen::whatTheProgramShowsComesIntoView_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Backup Now from the keys: Confirm & Start") << "keys";
    QTest::newRow("Backup Now from the pointer: Confirm & Start") << "pointer";
    QTest::newRow("a manifest loaded: its summary") << "manifest";
}

// In a window smaller than its screens, what the program puts the keys on, and what the user
// asked to see, comes into view of the window and of the page it lies on.
void tst_WindowFitsTheScreen::whatTheProgramShowsComesIntoView()
{
    QFETCH(QString, road);
    ViewTesting::forgetConfiguration(m_home);
    SorvaneApp app;
    prepare(app.state());
    QWidget anchor;
    QVERIFY(placeAnchor(anchor, screenNamed("small")));
    MainWindow *window = app.openMainWindow(&anchor);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(window->screen(), screenNamed("small"));
    MainView *main = window->mainView();
    // The window is shorter than the screens were drawn for: they scroll, in the window or in
    // their own page.
    QTRY_VERIFY(window->height() < MainView::kMinimumHeight);

    if (road == "manifest") {
        const QString path = m_home.filePath("recovery-manifest.json");
        const BackupManifest manifest("1.0.0", "Studio", "Version 14.2",
                                      QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC), {"/Users/me/Documents"},
                                      "/Volumes/Backup", {"Notes"}, "/bin/zsh", {}, "");
        QVERIFY(TestFiles::write(path, QJsonDocument(manifest.toJson()).toJson()));
        AppPlatform::ScopedScriptedDialogs dialogs;
        dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(path)};
        main->sidebar()->activate(Screen::recovery);
        QWidget *view = main->detail()->currentView();
        auto *load = view->findChild<QPushButton *>("loadManifest");
        QVERIFY(load);
        load->setFocus(Qt::TabFocusReason);
        QVERIFY(ViewTesting::postedEventsDelivered());
        QTest::keyClick(load, Qt::Key_Space);
        QWidget *summary = nullptr;
        QTRY_VERIFY((summary = view->findChild<QWidget *>("manifestSummary")));
        QTRY_VERIFY(seen(summary));
        return;
    }
    auto *now = main->detail()->currentView()->findChild<QPushButton *>("backupNow");
    QTRY_VERIFY(now && now->isVisible());
    if (road == "keys") {
        now->setFocus(Qt::TabFocusReason);
        QTest::keyClick(now, Qt::Key_Space);
    } else {
        QTest::mouseClick(now, Qt::LeftButton);
    }
    auto *preflight = qobject_cast<PreflightSummaryView *>(main->detail()->currentView());
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    auto *confirm = preflight->findChild<QPushButton *>("confirm");
    QTRY_VERIFY(confirm->hasFocus());
    QTRY_VERIFY(seen(confirm));
}

int main(int argc, char **argv)
{
    // Both screens must be there before the application starts: the platform reads them once.
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [
            {"name": "scaled", "x": 0, "y": 0, "width": 1280, "height": 720, "dpr": 1.5,
             "logicalDpi": 96, "logicalBaseDpi": 96},
            {"name": "small", "x": 1280, "y": 0, "width": 1093, "height": 584, "dpr": 1.25,
             "logicalDpi": 96, "logicalBaseDpi": 96}]})")
               < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    tst_WindowFitsTheScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowFitsTheScreen.moc"
