#include "Components/DialogProvider.h"
#include "MainWindow.h"
#include "SettingsWindow.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/BackupReportView.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/SidebarView.h"

#include "../ViewTesting.h"
#include "Clean/JunkFixture.h"
#include "TestHome.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using S = Screen;
Q_DECLARE_METATYPE(std::optional<Qt::Key>)

// Where the keys go when the program, not the user, changes the screen, and the keys of the
// windows themselves: the settings window closes from them, the sidebar takes Home and End, and
// Return presses the button the keys are on.
class tst_WhereTheKeysGo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void programOpensAScreen_data();
    void programOpensAScreen();
    void settingsWindowClosesFromTheKeys_data();
    void settingsWindowClosesFromTheKeys();
    void sidebarTakesHomeAndEnd();
    void keysStayOnTheScreenWhenTheirControlGoes_data();
    void keysStayOnTheScreenWhenTheirControlGoes();
    void aClickComingBackFromAnotherWindowIsTheUsers();
    void returnPressesTheButtonTheKeysAreOn();

private:
    TestHome m_home;
};

namespace {

// Presses `button` as the user does: with a key (it has the keys, as Tab gave them) or, without
// one, with the pointer (which gives buttons no keys).
void press(QPushButton *button, std::optional<Qt::Key> key)
{
    if (key) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, *key);
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Whether the control the keys are on shows that it has them: drawn otherwise than it is
// without them.
bool showsTheKeys(QWidget *control)
{
    const QImage with = control->grab().toImage();
    QWidget *window = control->window();
    QPointer<QWidget> had = control;
    window->setFocus(Qt::OtherFocusReason);
    const QImage without = control->grab().toImage();
    if (had)
        had->setFocus(Qt::OtherFocusReason);
    return with != without;
}

}

void tst_WhereTheKeysGo::init()
{
    ViewTesting::forgetConfiguration(m_home);
    QVERIFY(TestFiles::write(m_home.filePath("Documents/letter.txt"), "Dear reader\n"));
    QVERIFY(TestFiles::makeDir(m_home.filePath("Drive")));
}

void tst_WhereTheKeysGo::programOpensAScreen_data()
{
    QTest::addColumn<std::optional<Qt::Key>>("key");
    QTest::newRow("from the keys, Space") << std::optional<Qt::Key>(Qt::Key_Space);
    QTest::newRow("from the keys, Return") << std::optional<Qt::Key>(Qt::Key_Return);
    QTest::newRow("from the keys, Enter") << std::optional<Qt::Key>(Qt::Key_Enter);
    QTest::newRow("from the pointer") << std::optional<Qt::Key>();
}

// "Backup Now", "Confirm & Start" and "View Full Report" each open a screen; the keys land on
// its main control (the preflight's once its check is done), not on the sidebar, and it shows
// a ring only when the keys pressed the button. Space, Return and Enter each press the button
// the keys are on, as on the desktop's other applications.
void tst_WhereTheKeysGo::programOpensAScreen()
{
    QFETCH(std::optional<Qt::Key>, key);
    const bool withKeys = key.has_value();
    SorvaneApp app;
    AppState &state = app.state();
    ViewTesting::leaveHealthAndAppsUnanswered(state);
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.filePath("Drive"))));
    state.setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    MainView *main = window->mainView();
    QListWidget *sidebar = main->sidebar()->list();
    // A pointer user has the keys wherever the last click left them: here, on the page.
    const auto keysOn = [] { return QApplication::focusWidget(); };
    const auto landedOn = [&](const QString &name) {
        QWidget *at = keysOn();
        return at && at->objectName() == name && main->detail()->currentView()->isAncestorOf(at);
    };

    auto *dashboard = main->detail()->currentView();
    QTRY_VERIFY(dashboard->findChild<QPushButton *>("backupNow")
                && dashboard->findChild<QPushButton *>("backupNow")->isVisible());
    if (!withKeys)
        dashboard->findChild<QScrollArea *>()->setFocus(Qt::MouseFocusReason);
    press(dashboard->findChild<QPushButton *>("backupNow"), key);
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::preflight));
    auto *preflight = qobject_cast<PreflightSummaryView *>(main->detail()->currentView());
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    QTRY_VERIFY(landedOn("confirm"));
    QVERIFY(!sidebar->hasFocus());
    QCOMPARE(showsTheKeys(keysOn()), withKeys);

    press(qobject_cast<QPushButton *>(keysOn()), key);
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::backupProgress));
    auto *progress = qobject_cast<BackupProgressView *>(main->detail()->currentView());
    QVERIFY(progress);
    // On "Cancel Backup" while the run lasts; once it ends, on what the finished run offers.
    QTRY_VERIFY(state.lastReport().has_value());
    QTRY_VERIFY(landedOn("viewFullReport"));
    QVERIFY(!sidebar->hasFocus());
    QCOMPARE(showsTheKeys(keysOn()), withKeys);
    auto *full = qobject_cast<QPushButton *>(keysOn());

    press(full, key);
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::backupReport));
    QTRY_VERIFY(qobject_cast<QScrollArea *>(keysOn()) && main->detail()->currentView()->isAncestorOf(keysOn()));
    QVERIFY(!sidebar->hasFocus());
    QCOMPARE(showsTheKeys(keysOn()), withKeys);
}

void tst_WhereTheKeysGo::settingsWindowClosesFromTheKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void tst_WhereTheKeysGo::settingsWindowClosesFromTheKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    AppState state;
    QPointer<SettingsWindow> settings = new SettingsWindow(state);
    settings->show();
    QVERIFY(QTest::qWaitForWindowActive(settings));
    QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : settings.data();
    QTest::keyClick(at, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!settings);
}

// Home and End take the sidebar to its first and last screens, past the section headings.
void tst_WhereTheKeysGo::sidebarTakesHomeAndEnd()
{
    SorvaneApp app;
    MainWindow *window = ViewTesting::openMainWindow(app);
    QVERIFY(window);
    app.state().navigator()->open(S::activityLog);
    QListWidget *sidebar = window->mainView()->sidebar()->list();
    sidebar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sidebar, Qt::Key_End);
    QCOMPARE(app.state().selectedScreen(), std::optional<S>(S::settings));
    QTest::keyClick(sidebar, Qt::Key_Home);
    QCOMPARE(app.state().selectedScreen(), std::optional<S>(S::dashboard));
    QVERIFY(sidebar->hasFocus());
}

void tst_WhereTheKeysGo::keysStayOnTheScreenWhenTheirControlGoes_data()
{
    QTest::addColumn<S>("screen");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("landing");
    // Whether the real question is asked before the work, as a window of its own that takes the
    // keys and gives them back once answered.
    QTest::addColumn<bool>("asked");
    QTest::newRow("Start Full Scan") << S::scanResults << "startFullScan"
                                     << "fullScan" << false;
    QTest::newRow("Organise Now") << S::organizer << "organiseNow"
                                  << "chooseFolder" << false;
    QTest::newRow("Organise Now, asked") << S::organizer << "organiseNow"
                                         << "chooseFolder" << true;
    // No main control: the keys wait on the screen.
    QTest::newRow("Move to Trash, asked") << S::junkCleaner << "moveToTrash" << QString() << true;
}

// A control the keys are on goes once it has done its work ("Start Full Scan" gives way to the
// scan under way, "Organise Now" to the folder sorted): the keys stay on the screen and go to
// what it offers next, never falling to the sidebar.
void tst_WhereTheKeysGo::keysStayOnTheScreenWhenTheirControlGoes()
{
    QFETCH(S, screen);
    QFETCH(QString, pressed);
    QFETCH(QString, landing);
    QFETCH(bool, asked);
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/photo.png"), "png"));
    QVERIFY(TestFiles::write(m_home.filePath("Downloads/notes.txt"), "txt"));
    std::optional<AppPlatform::ScopedScriptedDialogs> dialogs;
    if (!asked)
        dialogs.emplace();
    SorvaneApp app;
    MainWindow *window = ViewTesting::openMainWindow(app);
    QVERIFY(window);
    MainView *main = window->mainView();
    main->sidebar()->activate(screen);
    QWidget *view = main->detail()->currentView();
    QPromise<FullScanReport> scan;
    if (auto *results = qobject_cast<ScanResultsView *>(view)) {
        results->viewModel()->setScanner(
            [&scan](const std::optional<QDateTime> &, const QList<AppInfo> &) { return scan.future(); });
        scan.start();
    } else if (auto *organiser = qobject_cast<OrganizerView *>(view)) {
        organiser->viewModel()->scan(OrganizerVM::QuickTarget::downloads);
        QTRY_VERIFY(!organiser->viewModel()->proposals().isEmpty());
        if (dialogs)
            (*dialogs)->confirmationAnswers << 0;
    } else if (auto *junk = qobject_cast<JunkCleanerView *>(view)) {
        JunkFixture::scanReady(*junk->viewModel(), JunkFixture::make(m_home, {"Caches/old.db:10"}));
        junk->viewModel()->selectAll();
    }
    QVERIFY(ViewTesting::postedEventsDelivered());
    auto *button = view->findChild<QPushButton *>(pressed);
    QVERIFY(button && button->isVisible());
    button->setFocus(Qt::TabFocusReason);
    bool answered = false;
    if (asked) {
        // Answered as the user does, once the question has the keys: the first choice is the work.
        QTimer::singleShot(0, this, [&answered] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                QApplication::closeAllWindows();
                return;
            }
            const QList<QAbstractButton *> choices = box->buttons();
            const auto work = std::find_if(choices.begin(), choices.end(), [box](QAbstractButton *b) {
                return box->buttonRole(b) == QMessageBox::DestructiveRole;
            });
            if (work == choices.end())
                return;
            (*work)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(*work, Qt::Key_Space);
            answered = true;
        });
    }
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(answered, asked);
    // The question gone, the window manager gives the window back the keys, as it does with any
    // window left for another of the program's own.
    if (!window->isActiveWindow())
        window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // On the screen: waiting on the screen itself, or on a control of it, never on a part that
    // Tab does not stop on (from there no ring shows where they are).
    const auto keysOnScreen = [&] {
        QWidget *at = QApplication::focusWidget();
        return at && (at == view || (view->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus)));
    };
    QVERIFY(ViewTesting::postedEventsDelivered());
    QVERIFY2(keysOnScreen(), "the keys fell off the screen");
    if (scan.future().isRunning()) {
        scan.addResult(FullScanReport(QDateTime::currentDateTimeUtc(), {}, 0, std::nullopt));
        scan.finish();
    }
    if (!landing.isEmpty())
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), landing);
    QVERIFY(keysOnScreen());
}

// The keys left the screen for a window that asks nothing (another window of the program, as the
// settings are), and the control they were on went meanwhile: the user comes back with a click
// on the sidebar, and the keys stay where the click put them.
void tst_WhereTheKeysGo::aClickComingBackFromAnotherWindowIsTheUsers()
{
    SorvaneApp app;
    MainWindow *window = ViewTesting::openMainWindow(app);
    QVERIFY(window);
    MainView *main = window->mainView();
    main->sidebar()->activate(S::scanResults);
    QWidget *view = main->detail()->currentView();
    QVERIFY(ViewTesting::postedEventsDelivered());
    auto *button = view->findChild<QPushButton *>("startFullScan");
    QVERIFY(button && button->isVisible());
    button->setFocus(Qt::TabFocusReason);

    QWidget other;
    auto *field = new QLineEdit(&other);
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    field->setFocus(Qt::OtherFocusReason);
    QVERIFY(field->hasFocus());
    button->hide();
    QVERIFY(ViewTesting::postedEventsDelivered());

    QListWidget *sidebar = main->sidebar()->list();
    window->activateWindow();
    const QRect row = sidebar->visualItemRect(sidebar->currentItem());
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, row.center());
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(ViewTesting::postedEventsDelivered());
    QCOMPARE(QApplication::focusWidget(), sidebar);
}

// Return presses the button the keys are on, before a Return of the screen's own (the onboarding
// takes Return for its main button wherever else the keys are), and once only while it is held.
void tst_WhereTheKeysGo::returnPressesTheButtonTheKeysAreOn()
{
    SorvaneApp app;
    MainWindow *window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QPointer<OnboardingView> onboarding = window->findChild<OnboardingView *>();
    QVERIFY(onboarding);
    auto *primary = onboarding->findChild<QPushButton *>("primary");
    primary->setFocus(Qt::TabFocusReason);
    QTest::keyClick(primary, Qt::Key_Return);
    QTRY_COMPARE(onboarding->step(), 1);
    auto *back = onboarding->findChild<QPushButton *>("back");
    QTRY_VERIFY(back->isVisible());
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Return);
    QVERIFY2(!app.state().isOnboardingCompleted(), "Return pressed the main button, not the one the keys are on");
    QVERIFY(onboarding);
    QTRY_COMPARE(onboarding->step(), 0);

    // Held down: the key repeats, the button is pressed by the first press alone.
    primary->setFocus(Qt::TabFocusReason);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(primary, &repeated);
    QVERIFY(ViewTesting::postedEventsDelivered());
    QCOMPARE(onboarding->step(), 0);
}

QTEST_MAIN(tst_WhereTheKeysGo)
#include "tst_WhereTheKeysGo.moc"
