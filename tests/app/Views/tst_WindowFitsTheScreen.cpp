#include "FixtureTree.h"
#include "Services/BackupEngine.h"
#include "SorvaneApp.h"
#include "TestHome.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "../ViewTesting.h"

#include <QFile>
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

private:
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
    ViewTesting::leaveHealthAndAppsUnanswered(state);
    state.addCustomSource(QUrl::fromLocalFile(m_home.filePath("Documents")));
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.filePath("Backups"))));
    state.setOnboardingCompleted(true);

    // A window already on that screen asks for the new ones.
    QWidget anchor;
    anchor.resize(200, 100);
    anchor.move(available.topLeft() + QPoint(20, 20));
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QTRY_COMPARE(anchor.screen(), target);

    MainWindow *window = app.openMainWindow(&anchor);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY2(inside(window, available), qPrintable(QString("%1x%2+%3+%4")
                                                           .arg(window->frameGeometry().width())
                                                           .arg(window->frameGeometry().height())
                                                           .arg(window->frameGeometry().x())
                                                           .arg(window->frameGeometry().y())));
    QVERIFY(window->minimumWidth() + SorvaneApp::kFrameRoom.width() <= available.width());
    QVERIFY(window->minimumHeight() + SorvaneApp::kFrameRoom.height() <= available.height());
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
