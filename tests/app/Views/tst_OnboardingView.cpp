/*
 * Tests of the onboarding view, a welcome step followed by a destination step, driven by an
 * OnboardingVM over an AppState. Each test presses the primary or back button, Return or the
 * destination button answered by a scripted open panel, then checks the step, whether onboarding
 * is completed, the button texts and the chosen destination's name and tooltip. The last test
 * shows the welcome at several window sizes and desktop font sizes and checks that its three
 * feature rows fit without scrolling. init forgets the stored configuration before every test, so
 * no earlier test's state carries over.
 */
#include "Components/DialogProvider.h"
#include "State/AppState.h"
#include "Views/Onboarding/OnboardingVM.h"
#include "Views/Onboarding/OnboardingView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using ViewTesting::shotPath;

class tst_OnboardingView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void walkThrough_data();
    void walkThrough();
    void returnPressesPrimary();
    void destinationChoice();
    void destinationNameAsWritten_data();
    void destinationNameAsWritten();
    void welcomeShowsEveryFeatureWhereThereIsRoom_data();
    void welcomeShowsEveryFeatureWhereThereIsRoom();

private:
    TestHome m_home;
};

void tst_OnboardingView::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

void tst_OnboardingView::walkThrough_data()
{
    QTest::addColumn<QString>("actions"); // c = Continue/Get Started, b = Back
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<bool>("backShown");
    QTest::newRow("start") << "" << 0 << false << "Continue" << false;
    QTest::newRow("continue") << "c" << 1 << false << "Get Started" << true;
    QTest::newRow("back") << "cb" << 0 << false << "Continue" << false;
    // A second press of the primary button on the last step completes onboarding; the step stays 1
    // and the button keeps "Get Started".
    QTest::newRow("get started") << "cc" << 1 << true << "Get Started" << true;
}

void tst_OnboardingView::walkThrough()
{
    QFETCH(QString, actions);
    QFETCH(int, step);
    QFETCH(bool, completed);
    QFETCH(QString, primary);
    QFETCH(bool, backShown);
    AppState state;
    OnboardingView view(new OnboardingVM(state));
    view.resize(620, 520);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Each letter presses one button in turn, 'c' the primary and any other the back button.
    for (QChar a : actions)
        view.findChild<QPushButton *>(a == 'c' ? "primary" : "back")->click();
    QCOMPARE(view.step(), step);
    QCOMPARE(state.isOnboardingCompleted(), completed);
    QCOMPARE(view.findChild<QPushButton *>("primary")->text(), primary);
    QCOMPARE(view.findChild<QPushButton *>("back")->isVisible(), backShown);
    // Completing needs no destination.
    if (completed)
        QVERIFY(!state.selectedDestination());
    // Waits for the slide between steps to end before the welcome's feature titles are read and
    // the view is grabbed.
    QTRY_VERIFY(ViewTesting::onboardingSlideEnded(&view));
    if (actions.isEmpty()) {
        QStringList titles;
        for (QLabel *l : view.findChildren<QLabel *>("featureTitle"))
            titles << l->text();
        QCOMPARE(titles, QStringList({"Personal files", "Developer setup metadata", "Storage browser"}));
        view.grab().save(shotPath("onboarding-welcome"));
    }
}

void tst_OnboardingView::returnPressesPrimary()
{
    AppState state;
    OnboardingView view(new OnboardingVM(state));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    // Return in the active window acts as the primary button, moving from step 0 to step 1.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(view.step(), 1);
}

void tst_OnboardingView::destinationChoice()
{
    QVERIFY(TestFiles::makeDir(m_home.path() + "/External"));
    AppState state;
    OnboardingView view(new OnboardingVM(state));
    view.resize(620, 520);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.findChild<QPushButton *>("primary")->click();
    QTRY_VERIFY(ViewTesting::onboardingSlideEnded(&view));
    auto *choose = view.findChild<QPushButton *>("chooseDestination");
    QCOMPARE(choose->text(), QString("Choose Destination\u2026"));
    view.grab().save(shotPath("onboarding-destination"));

    AppPlatform::ScopedScriptedDialogs dialogs;
    choose->click(); // cancelled
    QCOMPARE(choose->text(), QString("Choose Destination\u2026"));
    // The chosen folder's last name part becomes the button text with a check symbol, its full
    // path goes to the tooltip, and choosing alone does not complete onboarding.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.path() + "/External")};
    choose->click();
    QCOMPARE(view.step(), 1);
    QCOMPARE(choose->text(), QString("External"));
    QCOMPARE(choose->property("symbolName").toString(), QString("checkmark.circle.fill"));
    QCOMPARE(ViewTesting::shownToolTip(view.findChild<QLabel *>("destinationPath")->toolTip()),
             m_home.path() + "/External");
    QVERIFY(!state.isOnboardingCompleted());
    view.grab().save(shotPath("onboarding-destination-chosen"));
}

void tst_OnboardingView::destinationNameAsWritten_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "External";
    QTest::newRow("ampersand") << "R&D Backups";
    QTest::newRow("two ampersands") << "A && B";
    QTest::newRow("trailing ampersand") << "Drive &";
    // Tags and an entity in a folder name must be shown as the characters written, not rendered.
    QTest::newRow("markup") << "<b>Drive &amp; <img src=x>";
}

// The chosen folder's name is shown on the button as it is spelled: no letter turns into a
// shortcut and no ampersand disappears; the path's tooltip shows it as typed, never as markup.
void tst_OnboardingView::destinationNameAsWritten()
{
    QFETCH(QString, folder);
    QVERIFY(TestFiles::makeDir(m_home.path() + "/" + folder));
    AppState state;
    state.setSelectedDestination(
        BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(m_home.path() + "/" + folder)));
    OnboardingView view(new OnboardingVM(state));
    auto *choose = view.findChild<QPushButton *>("chooseDestination");
    QVERIFY(QKeySequence::mnemonic(choose->text()).isEmpty());
    // Every ampersand appears doubled on the button, so "R&D Backups" shows as "R&&D Backups" and
    // undoubling gives the name back; the empty mnemonic above proves no letter became a shortcut.
    QCOMPARE(QString(choose->text()).replace("&&", "&"), folder);
    QCOMPARE(ViewTesting::shownToolTip(view.findChild<QLabel *>("destinationPath")->toolTip()),
             m_home.path() + "/" + folder);
}

void tst_OnboardingView::welcomeShowsEveryFeatureWhereThereIsRoom_data()
{
    QTest::addColumn<qreal>("desktopFont"); // points; 0 leaves the usual font
    QTest::addColumn<QSize>("room");
    QTest::newRow("usual font, the frame's own size") << 0.0 << QSize(620, 520);
    QTest::newRow("usual font, the window's smallest size") << 0.0 << QSize(860, 620);
    QTest::newRow("16 pt, the window's smallest size") << 16.0 << QSize(860, 620);
    QTest::newRow("16 pt, a large window") << 16.0 << QSize(1180, 780);
}

// The welcome's three features are in view without scrolling wherever the window has the room,
// a larger desktop font included, and their symbols grow with their text.
void tst_OnboardingView::welcomeShowsEveryFeatureWhereThereIsRoom()
{
    QFETCH(qreal, desktopFont);
    QFETCH(QSize, room);
    // Sets the desktop font for as long as this object lives; 0 leaves the usual font.
    const ViewTesting::ScopedDesktopFont font(desktopFont);
    AppState state;
    OnboardingView view(new OnboardingVM(state));
    // Shows the view at the room's width and height.
    QVERIFY(ViewTesting::shownAt(&view, room.width(), room.height()));
    auto *step = view.findChild<QScrollArea *>("welcomeStep");
    QVERIFY(step);
    QTRY_VERIFY(step->isVisible() && step->width() > 0);
    view.grab().save(shotPath(QStringLiteral("onboarding-welcome-") + QTest::currentDataTag()));
    // A maximum of 0 means the welcome step cannot scroll at all.
    QCOMPARE(step->verticalScrollBar()->maximum(), 0);
    const QList<QWidget *> rows = step->findChildren<QWidget *>("featureRow");
    QCOMPARE(rows.size(), 3);
    // The viewport's rectangle in the view's coordinates; each feature row must lie wholly inside
    // it.
    const QRect sight(step->viewport()->mapTo(&view, QPoint()), step->viewport()->size());
    for (QWidget *row : rows) {
        QVERIFY(sight.contains(QRect(row->mapTo(&view, QPoint()), row->size())));
        const QWidget *icon = row->findChild<QWidget *>("featureIcon");
        const auto *title = row->findChild<QLabel *>("featureTitle");
        QVERIFY(icon && title);
        // About as tall as the title's letters, as at the usual font (18 beside 17).
        QVERIFY2(icon->sizeHint().height() >= title->fontMetrics().height() * 0.9,
                 qPrintable(
                     QStringLiteral("%1 beside %2").arg(icon->sizeHint().height()).arg(title->fontMetrics().height())));
    }
}

QTEST_MAIN(tst_OnboardingView)
#include "tst_OnboardingView.moc"
