/*
 * Tests the settings window that SettingsView builds from a SettingsVM over an AppState. Each test
 * drives the view through the state, the backup engine or scripted file dialogs, then checks which
 * named child widgets exist, their texts and their sizes. init clears the saved configuration in
 * the test home first, so every AppState starts from defaults. Some tests also save screenshots of
 * the shown window.
 */
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Settings/SettingsVM.h"
#include "Views/Settings/SettingsView.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using ViewTesting::shotPath;

class tst_SettingsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void destinationRow_data();
    void destinationRow();
    void folderRows();
    void aboutRowsAreFixed();
    void backupProgressLeavesTheFormAlone();
    void settingsWindowSize();

private:
    // Home folder the tests write into; forgetConfiguration and the destination paths both use it.
    TestHome m_home;
};

void tst_SettingsView::init()
{
    ViewTesting::forgetConfiguration(m_home);
}

void tst_SettingsView::destinationRow_data()
{
    // Each row runs destinationRow once, with or without a folder handed back by the scripted
    // chooser.
    QTest::addColumn<bool>("answer");
    QTest::newRow("chooser cancelled") << false;
    QTest::newRow("folder chosen") << true;
}

void tst_SettingsView::destinationRow()
{
    QFETCH(bool, answer);
    // The folder must exist before the chooser can hand it back as the destination.
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Backups"));
    AppState state;
    // Starting with no destination shows the "noDestination" label and the "chooseDestination"
    // button, not "changeDestination".
    state.setSelectedDestination(std::nullopt);
    SettingsView view(new SettingsVM(state));
    AppPlatform::ScopedScriptedDialogs dialogs;
    QVERIFY(view.findChild<QLabel *>("noDestination"));
    QVERIFY(!view.findChild<QPushButton *>("changeDestination"));
    // With no answer queued, the click still opens the chooser, but no destination is set.
    if (answer)
        dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(m_home.path() + "/Backups")};
    view.findChild<QPushButton *>("chooseDestination")->click();
    // Lets the view rebuild its rows after the state changes, before the widgets are looked up
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs->openRequests.size(), 1);
    QCOMPARE(state.selectedDestination().has_value(), answer);
    QCOMPARE(view.findChild<QLabel *>("noDestination") != nullptr, !answer);
    QCOMPARE(view.findChild<QPushButton *>("changeDestination") != nullptr, answer);
    if (answer) {
        QCOMPARE(view.findChild<ElidedLabel *>("destinationName")->text(), QString("Backups"));
        view.resize(450, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.grab().save(shotPath("settings-destination"));
        // The shortened path line is tall enough for an underscore, which sits below the descent.
        auto *path = view.findChild<QWidget *>("destinationPath");
        const QFontMetrics fm = path->fontMetrics();
        // The line must reach the underscore's lowest pixel. With an ascent of 12 and an
        // underscore bottom of 2, the height must be at least 15.
        QVERIFY(path->height() >= fm.ascent() + fm.boundingRect(u'_').bottom() + 1);
    }
}

void tst_SettingsView::folderRows()
{
    AppState state;
    QList<RecommendedFolder> folders = state.recommendedFolders();
    // Turning every recommended folder off leaves the add button as the only folder control.
    for (RecommendedFolder &f : folders)
        f.isEnabled = false;
    state.setRecommendedFolders(folders);
    SettingsView view(new SettingsVM(state));
    // Nothing enabled and no custom folder: only the add button.
    QCOMPARE(view.findChildren<QWidget *>("recommendedRow").size(), 0);
    QCOMPARE(view.findChildren<QWidget *>("customRow").size(), 0);
    QVERIFY(view.findChild<QPushButton *>("addCustomFolder"));

    folders[4].isEnabled = true; // Movies
    folders[1].isEnabled = true; // Documents
    state.setRecommendedFolders(folders);
    state.addCustomSource(QUrl::fromLocalFile(m_home.path() + "/Work"));
    QList<BackupSource> custom = state.customSources();
    QCoreApplication::processEvents();
    QStringList names;
    for (QWidget *row : view.findChildren<QWidget *>("recommendedRow"))
        names << row->findChildren<QLabel *>().first()->text();
    // The rows follow the folder list's order, not the order the folders were enabled in.
    QCOMPARE(names, QStringList({"Documents", "Movies"}));
    QCOMPARE(view.findChildren<QWidget *>("customRow").size(), 1);
    view.resize(450, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.grab().save(shotPath("settings-folders"));

    // Removing the single custom source must remove its row as well as the entry in the state.
    view.findChild<QPushButton *>("removeCustom")->click();
    QCoreApplication::processEvents();
    QVERIFY(state.customSources().isEmpty());
    QCOMPARE(view.findChildren<QWidget *>("customRow").size(), 0);
}

void tst_SettingsView::aboutRowsAreFixed()
{
    AppState state;
    SettingsView view(new SettingsVM(state));
    QStringList values;
    for (QLabel *l : view.findChildren<QLabel *>("aboutValue"))
        values << l->text();
    // The order matches the order the "aboutValue" labels are found in the view.
    QCOMPARE(values, QStringList({"1.0.0", "Local file copy \u00B7 FileManager", "Not enabled", "Not available"}));
}

void tst_SettingsView::backupProgressLeavesTheFormAlone()
{
    // The settings window may stay open during a backup; the run's progress must not rebuild
    // the form under the user's pointer on every file.
    AppState state;
    SettingsView view(new SettingsVM(state));
    // A QPointer turns null once its widget is deleted, which shows whether the form was rebuilt.
    QPointer<QWidget> row = view.findChild<QWidget *>("destinationRow");
    QVERIFY(row);
    state.engine()->setRunning(true);
    state.engine()->setTotalEstimate(10);
    state.engine()->incrementCopied(100, "a.txt");
    QCoreApplication::processEvents();
    // processEvents does not run deleteLater. Flushing the deferred deletes makes a rebuilt row
    // actually go away before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(row);
    // Stops the engine run so the test does not end with a backup still marked as running.
    state.engine()->setRunning(false);
}

void tst_SettingsView::settingsWindowSize()
{
    // The settings window holds the form in 450 by 300 points; everything stays reachable by
    // scrolling and no row is wider than the window.
    AppState state;
    // The long path forces the destination row to shorten its text instead of growing wider than
    // the window.
    state.setSelectedDestination(BackupDestination(
        QUuid::createUuid(),
        QUrl::fromLocalFile(m_home.path() + "/a/very/long/path/that/goes/on/and/on/for/ever/Backups")));
    SettingsView view(new SettingsVM(state));
    view.resize(450, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.grab().save(shotPath("settings-window"));
    for (QWidget *w : view.findChildren<QWidget *>("destinationRow"))
        QVERIFY(w->width() <= 450);
}

QTEST_MAIN(tst_SettingsView)
#include "tst_SettingsView.moc"
