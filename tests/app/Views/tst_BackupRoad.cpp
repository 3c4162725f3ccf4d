#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Models/BackupOutcome.h"
#include "Platform/Opener.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Backup/BackupReportView.h"
#include "Views/Backup/ProtectedItemsView.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Preflight/PreflightSummaryView.h"
#include "Views/Restore/NewMacRecoveryVM.h"
#include "Views/Restore/NewMacRecoveryView.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/SidebarView.h"

#include "../ViewTesting.h"
#include "FailingDrive.h"
#include "FixtureTree.h"
#include "ScopedFileSystemCalls.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <future>
#include <utility>

#include <unistd.h>

using S = Screen;

// A new user's whole road through the window: onboarding with a destination, choosing folders,
// "Backup Now", the preflight, the run, its report and activity entry, and then browsing and
// reading back what the backup wrote.
using ViewTesting::shotPath;

class tst_BackupRoad : public QObject
{
    Q_OBJECT

private slots:
    void wholeBackupFromTheWindow();
    void cancelFromTheProgressScreen_data();
    void cancelFromTheProgressScreen();
    void aDriveThatTurnsReadOnlyPartWay();

private:
    TestHome m_home;
};

namespace {
QPushButton *buttonNamed(QWidget *root, const QString &objectName, const QString &text = QString())
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if ((!objectName.isEmpty() && b->objectName() == objectName) || (!text.isEmpty() && b->text() == text))
            return b;
    return nullptr;
}

template <typename T>
T *shown(MainView *main)
{
    return qobject_cast<T *>(main->detail()->currentView());
}

// The window past its onboarding, protecting `folder` alone and backing up into `destination`.
MainWindow *openBackingUp(SorvaneApp &app, const QString &folder, const QString &destination)
{
    AppState &state = app.state();
    ViewTesting::leaveHealthAndAppsUnanswered(state);
    for (int i = 0; i < state.recommendedFolders().size(); ++i)
        state.setRecommendedFolderEnabled(i, false);
    state.addCustomSource(QUrl::fromLocalFile(folder));
    state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(destination)));
    state.setOnboardingCompleted(true);
    return app.openMainWindow();
}
}

void tst_BackupRoad::wholeBackupFromTheWindow()
{
    const QString home = m_home.path();
    QVERIFY(TestFiles::write(home + "/Documents/letter.txt", "Dear reader\n"));
    QVERIFY(TestFiles::write(home + "/Documents/taxes/2026.csv", "a,b\n1,2\n"));
    QVERIFY(TestFiles::write(home + "/Documents/node_modules/pkg/index.js", "skipped"));
    QVERIFY(TestFiles::write(home + "/Desktop/todo.md", "- backup\n"));
    QVERIFY(TestFiles::write(home + "/Projects/site/index.html", "<h1>hi</h1>"));
    QVERIFY(TestFiles::makeDir(home + "/Drive"));

    AppPlatform::ScopedScriptedDialogs dialogs;
    AppPlatform::ScopedRecordingOpener opener;
    SorvaneApp app;
    AppState &state = app.state();
    MainWindow *window = app.openMainWindow();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Onboarding: welcome, destination, get started.
    auto *onboarding = qobject_cast<OnboardingView *>(window->onboardingView());
    QVERIFY(onboarding);
    buttonNamed(onboarding, "primary")->click();
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(home + "/Drive")};
    buttonNamed(onboarding, "chooseDestination")->click();
    QCOMPARE(state.selectedDestination()->path(), home + "/Drive");
    buttonNamed(onboarding, "primary")->click();
    QTRY_VERIFY(window->mainView());
    MainView *main = window->mainView();

    // Protected items: Pictures does not exist here, switch it off; add the projects folder.
    main->sidebar()->activate(S::protectedItems);
    auto *protectedView = shown<ProtectedItemsView>(main);
    QVERIFY(protectedView);
    auto *folders = protectedView->findChild<QAbstractItemView *>("recommendedList");
    QVERIFY(folders);
    QVERIFY(ViewTesting::clickRowCheck(folders, ViewTesting::rowNamed(folders, "Pictures")));
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(home + "/Projects")};
    buttonNamed(protectedView, "addFolder")->click();
    QCOMPARE(state.allEnabledSources().size(), 3);

    // "Backup Now" on the dashboard opens the preflight.
    main->sidebar()->activate(S::dashboard);
    QPushButton *backupNow = buttonNamed(main->detail()->currentView(), QString(), "Backup Now");
    QVERIFY(backupNow);
    backupNow->click();
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::preflight));
    auto *preflight = shown<PreflightSummaryView>(main);
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    QVERIFY(preflight->result()->canProceed());
    // Four files to copy and the node_modules folder the run counts as skipped.
    QCOMPARE(preflight->result()->estimatedFileCount, qint64(5));
    QTRY_VERIFY(preflight->isVisible()); // a new screen shows once the event loop turns
    window->grab().save(shotPath("road-preflight"));
    buttonNamed(preflight, "confirm")->click();

    // The run, then its finished state.
    QCOMPARE(state.selectedScreen(), std::optional<S>(S::backupProgress));
    auto *progress = shown<BackupProgressView>(main);
    QVERIFY(progress);
    QTRY_COMPARE(progress->mode(), BackupProgressVM::Mode::Finished);
    QCOMPARE(progress->findChild<QLabel *>("outcomeTitle")->text(), QString("Backup Complete"));
    QCOMPARE(progress->findChild<QLabel *>("finishedCopied")->text(), QString("4"));
    QTRY_VERIFY(progress->isVisible()); // a new screen shows once the event loop turns
    window->grab().save(shotPath("road-finished"));

    // The report, kept by the state and written to the activity log.
    buttonNamed(progress, "viewFullReport")->click();
    auto *report = shown<BackupReportView>(main);
    QVERIFY(report);
    QTRY_VERIFY(state.lastReport());
    QCOMPARE(state.lastReport()->filesCopied, qint64(4));
    QVERIFY(report->findChild<QWidget *>("reportContent"));
    QTRY_VERIFY(report->isVisible()); // a new screen shows once the event loop turns
    window->grab().save(shotPath("road-report"));
    const auto readLog = [this] {
        return QJsonDocument::fromJson(TestFiles::read(m_home.sorvaneDataFolder() + "/activity.json")).array();
    };
    QTRY_VERIFY(!readLog().isEmpty());
    const QJsonArray log = readLog();
    QCOMPARE(log.first().toObject().value("title").toString(), QString("Backup completed"));
    QCOMPARE(log.first().toObject().value("itemCount").toInt(), 4);

    // Browse what was written.
    const QStringList machines = QDir(home + "/Drive/Sorvane").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(machines.size(), 1);
    const QString machine = home + "/Drive/Sorvane/" + machines.first();
    QVERIFY(QFileInfo::exists(machine + "/Latest/Personal Files/Documents/taxes/2026.csv"));
    QVERIFY(!QFileInfo::exists(machine + "/Latest/Personal Files/Documents/node_modules"));
    main->sidebar()->activate(S::restoreBrowser);
    auto *restore = shown<RestoreBrowserView>(main);
    QVERIFY(restore);
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(machine)};
    buttonNamed(restore, "openBackupFolder")->click();
    QTRY_VERIFY(restore->latestURL()); // the folder is read off the main thread
    QVERIFY(restore->snapshots().isEmpty());
    buttonNamed(restore, "openLatest")->click();
    QCOMPARE(opener->openedUrls.last(), QUrl::fromLocalFile(machine + "/Latest"));
    QTRY_VERIFY(restore->isVisible()); // a new screen shows once the event loop turns
    window->grab().save(shotPath("road-restore"));

    // And read its manifest on the "new Mac".
    main->sidebar()->activate(S::recovery);
    auto *recovery = shown<NewMacRecoveryView>(main);
    QVERIFY(recovery);
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(machine + "/Latest/recovery-manifest.json")};
    buttonNamed(recovery, "loadManifest")->click();
    QTRY_VERIFY(!recovery->viewModel()->isLoading());
    QVERIFY2(recovery->manifestData(), qPrintable(recovery->loadError().value_or(QString())));
    QCOMPARE(recovery->manifestData()->sourceFolders.size(), 3);
}

void tst_BackupRoad::cancelFromTheProgressScreen_data()
{
    QTest::addColumn<bool>("leaveAtOnce");
    QTest::newRow("stay on the screen") << false;
    QTest::newRow("switch screens at the same moment") << true;
}

// "Cancel Backup" pressed on the progress screen itself, with the keyboard focus on it: the
// screen changes its page under the focus while the run winds down, and the cancelled run is
// recorded like any finished one.
void tst_BackupRoad::cancelFromTheProgressScreen()
{
    QFETCH(bool, leaveAtOnce);
    const QString home = m_home.path();
    ViewTesting::forgetConfiguration(m_home);
    QFile::remove(m_home.sorvaneDataFolder() + "/activity.json");
    QStringList tree;
    for (int i = 0; i < 2000; ++i)
        tree << QString("Many/d%1/f%2.txt:64").arg(i / 100).arg(i);
    QVERIFY(FixtureTree::build(home, tree));
    QVERIFY(TestFiles::makeDir(home + "/CancelDrive"));

    // No copied file is done before "Cancel Backup" is pressed, however quick the run and
    // however slow the window on a busy machine: a run that has copied everything by then is
    // complete, not cancelled. Only what is written onto the drive is held: the window's own
    // saves, on its thread or the store writer's, never are.
    std::promise<void> pressed;
    const std::shared_future<void> pressedNow = pressed.get_future().share();
    Platform::FileSystemCalls heldCopies;
    heldCopies.close = [pressedNow, drive = QFileInfo(home + "/CancelDrive").canonicalFilePath()](int fd) {
        const QString open = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        if (open.startsWith(drive + "/"))
            pressedNow.wait();
        return ::close(fd);
    };
    const ScopedFileSystemCalls holding(heldCopies);
    bool released = false;
    const auto release = [&] {
        if (!std::exchange(released, true))
            pressed.set_value();
    };

    SorvaneApp app;
    // Let go before the application goes, also when a check fails on the way.
    const auto letGo = qScopeGuard(release);
    AppState &state = app.state();
    MainWindow *window = openBackingUp(app, home + "/Many", home + "/CancelDrive");
    QVERIFY(QTest::qWaitForWindowActive(window));
    MainView *main = window->mainView();
    // The user came here through the sidebar: the list had the focus before.
    main->sidebar()->list()->setFocus(Qt::MouseFocusReason);

    state.startBackup();
    auto *preflight = shown<PreflightSummaryView>(main);
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    QTRY_VERIFY(buttonNamed(preflight, "confirm") && buttonNamed(preflight, "confirm")->isVisible());
    QTest::mouseClick(buttonNamed(preflight, "confirm"), Qt::LeftButton);
    QPointer<BackupProgressView> progress = shown<BackupProgressView>(main);
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QPushButton *cancel = buttonNamed(progress, "cancelBackup");
    QVERIFY(cancel && cancel->isVisible());
    // Reached with the keyboard, so the focus is on the page that the end of the run hides.
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Space);
    QVERIFY(state.engine()->isCancelled());
    release();
    if (leaveAtOnce)
        main->sidebar()->activate(S::activityLog);

    QTRY_VERIFY_WITH_TIMEOUT(!state.engine()->isRunning(), 20000);
    QVERIFY(state.engine()->lastReport());
    QVERIFY(state.engine()->lastReport()->errors.contains(BackupRunner::cancelledText()));
    QTRY_VERIFY(state.lastReport() && state.lastReport()->id == state.engine()->lastReport()->id);
    if (leaveAtOnce) {
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::activityLog));
        QTRY_VERIFY(!progress);
    } else {
        // Only the user changes the screen: it stays on the cancelled run.
        QCOMPARE(state.selectedScreen(), std::optional<S>(S::backupProgress));
        QVERIFY(progress);
        QCOMPARE(progress->mode(), BackupProgressVM::Mode::Cancelled);
    }
    // The log's entry is written after the save, on the same writer.
    const auto log = [this] {
        return QJsonDocument::fromJson(TestFiles::read(m_home.sorvaneDataFolder() + "/activity.json")).array();
    };
    QTRY_COMPARE(log().size(), 1);
    QCOMPARE(BackupConfigStore::shared().load().lastReport->id, state.lastReport()->id);
    QCOMPARE(log().first().toObject().value("title").toString(), QString("Backup cancelled"));
}

// The drive turns read-only after two files: the finished page, the dashboard's alert and the
// configuration all tell a failed run, and the time of the last backup does not move.
void tst_BackupRoad::aDriveThatTurnsReadOnlyPartWay()
{
    const QString home = m_home.path();
    ViewTesting::forgetConfiguration(m_home);
    QFile::remove(m_home.sorvaneDataFolder() + "/activity.json");
    QVERIFY(FixtureTree::build(home,
                               {"Work/a.txt:10", "Work/b.txt:10", "Work/c.txt:10", "Work/d.txt:10", "Work/e.txt:10"}));
    QVERIFY(TestFiles::makeDir(home + "/ReadOnlyDrive"));
    // The run's own record of which source each folder holds, then two files.
    const FailingDrive drive(home + "/ReadOnlyDrive", 1 + 2, EROFS);

    SorvaneApp app;
    AppState &state = app.state();
    MainWindow *window = openBackingUp(app, home + "/Work", home + "/ReadOnlyDrive");
    QVERIFY(QTest::qWaitForWindowActive(window));
    MainView *main = window->mainView();

    state.startBackup();
    auto *preflight = shown<PreflightSummaryView>(main);
    QVERIFY(preflight);
    QTRY_VERIFY(!preflight->isAnalyzing());
    QVERIFY(preflight->result()->canProceed());
    {
        ScopedFileSystemCalls calls(drive.calls());
        buttonNamed(preflight, "confirm")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!state.engine()->isRunning(), 20000);
    }
    auto *progress = shown<BackupProgressView>(main);
    QVERIFY(progress);
    QTRY_COMPARE(progress->mode(), BackupProgressVM::Mode::Failed);
    const QString why = "The backup drive could not be written: Read-only file system. 3 items could not be backed up.";
    QCOMPARE(progress->findChild<QLabel *>("outcomeTitle")->text(), QString("Backup Failed"));
    QCOMPARE(progress->findChild<ElidedLabel *>("failureMessage")->text(), why);
    QTRY_VERIFY(progress->isVisible());
    window->grab().save(shotPath("road-drive-read-only"));

    QTRY_VERIFY(state.lastReport() && state.lastReport()->id == state.engine()->lastReport()->id);
    QVERIFY(!state.lastBackupTime());
    QCOMPARE(state.alerts().size(), 1);
    QCOMPARE(state.alerts().first().title, QString("Backup failed"));
    QCOMPARE(state.alerts().first().message, why + " View the report for details.");
    const auto log = [this] {
        return QJsonDocument::fromJson(TestFiles::read(m_home.sorvaneDataFolder() + "/activity.json")).array();
    };
    QTRY_COMPARE(log().size(), 1);
    const AppConfiguration saved = BackupConfigStore::shared().load();
    QVERIFY(saved.lastReport && !saved.lastBackupTime);
    QCOMPARE(BackupOutcome::of(*saved.lastReport), BackupOutcome::Kind::failed);
    QCOMPARE(log().first().toObject().value("title").toString(), QString("Backup failed"));
}

QTEST_MAIN(tst_BackupRoad)
#include "tst_BackupRoad.moc"
