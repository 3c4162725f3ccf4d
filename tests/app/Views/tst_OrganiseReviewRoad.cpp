/*
 * Drives the app's main window through two user paths as Qt tests. The first builds a Downloads
 * fixture where some target names are taken. It organises that folder, answering the confirmation
 * from a scripted dialog queue, then runs a full scan and checks the findings list. Last it opens
 * the activity log and exports it to CSV through a scripted save answer. The second moves the
 * storage browser into an Inbox folder and checks that its Organise button opens the organiser on
 * that folder. Each asynchronous step is awaited with QTRY macros, and both tests build their
 * files under the shared TestHome.
 */
#include "Components/DialogProvider.h"
#include "Services/ActivityStore.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Review/ActivityListModel.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"
#include "Views/Review/FindingListModel.h"
#include "Views/Review/ScanResultsVM.h"
#include "Views/Review/ScanResultsView.h"
#include "Views/SidebarView.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"

#include "../ViewTesting.h"
#include "Components/ClickableArea.h"
#include "FixtureTree.h"
#include "TestHome.h"

#include <QtTest>

using S = Screen;

// A user's road through the organise and review screens, in the window: tidy Downloads where
// some names are taken already, run the full scan, then read and export the activity log.
class tst_OrganiseReviewRoad : public QObject
{
    Q_OBJECT

private slots:
    void organiseScanAndReadTheLog();
    void storageBrowserHandsItsFolderToTheOrganiser();

private:
    // The home folder both test functions build their fixture trees in and read every path from;
    // it lives as long as the test object, not per function.
    TestHome m_home;
};

void tst_OrganiseReviewRoad::organiseScanAndReadTheLog()
{
    // Each fixture entry is a path and a byte count; the later reads show such a file holds that
    // many 'x' bytes. The three top-level files are what gets organised; Images/photo.png,
    // Documents/report.pdf and Documents/report 2.pdf occupy the names they would take.
    const QString downloads = m_home.filePath("Downloads");
    QVERIFY(
        FixtureTree::build(m_home.path(), {"Downloads/photo.png:300", "Downloads/report.pdf:2000",
                                           "Downloads/song.mp3:40", "Downloads/Images/photo.png:7",
                                           "Downloads/Documents/report.pdf:9", "Downloads/Documents/report 2.pdf:11"}));
    // Kept to prove afterwards that the existing Images/photo.png was not overwritten by the moved
    // photo.
    const QByteArray oldPhoto = TestFiles::read(downloads + "/Images/photo.png");
    // The answer is queued before the app exists so the organiser's confirmation, asked once
    // during the move, finds it waiting.
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    SorvaneApp app;
    app.state().setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MainView *main = window->mainView();

    main->sidebar()->activate(S::organizer);
    auto *organiser = qobject_cast<OrganizerView *>(main->detail()->currentView());
    QVERIFY(organiser);
    // QTRY because the selection is counted asynchronously; 3 is photo.png, report.pdf and
    // song.mp3, while the files already inside subfolders are not counted.
    QTest::mouseClick(organiser->findChild<ClickableArea *>("quickTargetDownloads"), Qt::LeftButton);
    QTRY_COMPARE(organiser->viewModel()->selectedFileCount(), 3);
    organiser->findChild<QPushButton *>("organiseNow")->click();
    // The move runs asynchronously, so the checks below wait until isMoving drops before reading
    // the disk.
    QTRY_VERIFY(!organiser->viewModel()->isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    // After a successful move the proposals list is emptied, which is what the screen shows once
    // the folder is tidy.
    QVERIFY(organiser->viewModel()->proposals().isEmpty());
    // Nothing overwritten: the taken names get the next free number.
    QCOMPARE(TestFiles::read(downloads + "/Images/photo.png"), oldPhoto);
    // photo.png is taken in Images, so the 300-byte file becomes "photo 2.png"; for the report,
    // "report.pdf" and "report 2.pdf" are both taken, so the first free number is 3.
    QCOMPARE(TestFiles::read(downloads + "/Images/photo 2.png"), QByteArray(300, 'x'));
    QCOMPARE(TestFiles::read(downloads + "/Documents/report 3.pdf"), QByteArray(2000, 'x'));
    // The existing report keeps its own 9 bytes.
    QCOMPARE(TestFiles::read(downloads + "/Documents/report.pdf").size(), 9);
    // No Audio folder was in the fixture; the move created it for the mp3.
    QVERIFY(QFileInfo::exists(downloads + "/Audio/song.mp3"));
    QVERIFY(!QFileInfo::exists(downloads + "/photo.png"));

    main->sidebar()->activate(S::scanResults);
    auto *results = qobject_cast<ScanResultsView *>(main->detail()->currentView());
    QVERIFY(results);
    results->findChild<QPushButton *>("startFullScan")->click();
    // isScanning is already true straight after the click, so the scan is started synchronously
    // and only its result arrives later.
    QVERIFY(results->viewModel()->isScanning());
    // The long timeout allows for the full scan; the report's presence marks that it ended, and
    // the second wait lets isScanning settle too.
    QTRY_VERIFY_WITH_TIMEOUT(results->viewModel()->report().has_value(), 120000);
    QTRY_VERIFY(!results->viewModel()->isScanning());
    // No backup is on record: the backup section leads, with its button to the dashboard.
    QCOMPARE(results->findingModel()->index(0).data().toString(), QStringLiteral("BACKUP"));
    QCOMPARE(results->findingModel()->index(1).data().toString(), QStringLiteral("No backup on record"));
    QCOMPARE(results->findingModel()->index(1).data(FindingListModel::ActionTextRole).toString(),
             QStringLiteral("Back Up"));
    // Screenshots are saved for inspection and are not compared against anything.
    window->grab().save(ViewTesting::shotPath("road-scan-results"));

    // The log shows what the log file holds once its screen has read it, and the move's entry is
    // written beside the window: it may still be on its way.
    QTRY_VERIFY(!ActivityStore::shared().load().isEmpty());
    main->sidebar()->activate(S::activityLog);
    auto *log = qobject_cast<ActivityLogView *>(main->detail()->currentView());
    QVERIFY(log);
    // Row 0 is the "Today" day heading and row 1 the organise entry under it.
    QTRY_VERIFY(!log->viewModel()->isLoading());
    QCOMPARE(log->listModel()->index(0).data().toString(), QStringLiteral("Today"));
    QCOMPARE(log->listModel()->index(1).data().toString(), QStringLiteral("Files organised"));
    QCOMPARE(log->listModel()->index(1).data(ActivityListModel::DetailRole).toString(),
             QStringLiteral("3 files sorted into subfolders in Downloads"));
    // 300 + 2000 + 40 = 2340 bytes moved, shown rounded as "2 KB".
    QCOMPARE(log->listModel()->index(1).data(ActivityListModel::SizeRole).toString(), QStringLiteral("2 KB"));
    const QString csv = m_home.filePath("Sorvane-Activity.csv");
    // The save answer is queued before the click so the export's file dialog returns this path at
    // once.
    dialogs->saveAnswers << QUrl::fromLocalFile(csv);
    log->findChild<QPushButton *>("export")->click();
    // QTRY because the CSV is written asynchronously; the header fixes the column order the next
    // check relies on.
    QTRY_VERIFY(TestFiles::read(csv).startsWith("Timestamp,Type,Title,Detail,Items,Size\n"));
    QVERIFY(
        TestFiles::read(csv).contains(",Organise,Files organised,3 files sorted into subfolders in Downloads,3,2 KB"));
    window->grab().save(ViewTesting::shotPath("road-activity-log"));
}

// The storage browser's Organise opens the organiser on the folder being browsed, which the
// organiser proposes to sort at once: not Desktop or Downloads, and not the browser's parent.
void tst_OrganiseReviewRoad::storageBrowserHandsItsFolderToTheOrganiser()
{
    const QString inbox = m_home.filePath("Inbox");
    // The Downloads file is there so a proposal drawn from Downloads instead of Inbox would show
    // up in the names below.
    QVERIFY(FixtureTree::build(m_home.path(), {"Inbox/scan.pdf:10", "Inbox/tune.mp3:20", "Downloads/other.png:5"}));
    SorvaneApp app;
    app.state().setOnboardingCompleted(true);
    MainWindow *window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MainView *main = window->mainView();

    main->sidebar()->activate(S::storageBrowser);
    auto *storage = qobject_cast<StorageBrowserView *>(main->detail()->currentView());
    QVERIFY(storage);
    storage->viewModel()->navigate(QUrl::fromLocalFile(inbox));
    // The organiser must receive Inbox, so the browser's scan of it has to end before Organise is
    // clicked.
    QTRY_VERIFY(!storage->viewModel()->isScanning());
    storage->findChild<QPushButton *>("organise")->click();

    // The click switches the selected screen synchronously; no wait is needed before reading it.
    QCOMPARE(app.state().selectedScreen(), std::optional(S::organizer));
    auto *organiser = qobject_cast<OrganizerView *>(main->detail()->currentView());
    QVERIFY(organiser);
    QCOMPARE(organiser->viewModel()->targetFolder(), std::optional(QUrl::fromLocalFile(inbox)));
    // Two files, scan.pdf and tune.mp3; other.png in Downloads would make it three.
    QTRY_COMPARE(organiser->viewModel()->selectedFileCount(), 2);
    // Names are gathered across every proposal and sorted, since which proposal holds which file
    // and in what order is not fixed.
    QStringList names;
    for (const OrganizeProposal &proposal : organiser->viewModel()->proposals())
        for (const auto &file : proposal.files)
            names << file.name();
    names.sort();
    QCOMPARE(names, QStringList({"scan.pdf", "tune.mp3"}));
}

QTEST_MAIN(tst_OrganiseReviewRoad)
#include "tst_OrganiseReviewRoad.moc"
