/*
 * Tests OrganizerView over a real OrganizerVM bound to an AppState. Each test builds files under
 * TestHome, scans, and looks up widgets by object name: the pages of the left and right stacks,
 * labels, buttons, quick-target areas and the message boxes the view leaves as notices. Scoped
 * scripted dialogs and a recording opener log each request and answer from queued replies.
 * listDownloads prepares a listed Downloads folder with the question answered "Organise" for the
 * move tests. init waits for ActivityRecorder to write out entries kept by an earlier test, then
 * wipes the home folder and the activity log, so every test starts with nothing on disk.
 */
#include "Components/CheckableRowDelegate.h"
#include "Components/ClickableArea.h"
#include "Components/DialogProvider.h"
#include "Components/ElidedLabel.h"
#include "Platform/Opener.h"
#include "Services/ActivityStore.h"
#include "Services/OrganizerService.h"
#include "State/ActivityRecorder.h"
#include "State/AppState.h"
#include "State/Navigator.h"
#include "State/StoreRetry.h"
#include "Views/Organise/FileListModel.h"
#include "Views/Organise/FileRowDelegate.h"
#include "Views/Organise/OrganizerVM.h"
#include "Views/Organise/OrganizerView.h"
#include "Views/Organise/ProposalListModel.h"

#include "../../ViewTesting.h"
#include "FixtureTree.h"
#include "FullDisk.h"
#include "TestHome.h"

#include <QDirIterator>
#include <QFutureWatcher>
#include <QListView>
#include <QMessageBox>
#include <QPromise>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using QuickTarget = OrganizerVM::QuickTarget;
using S = Screen;

namespace {
// The page the left panel shows: the scanning, category list, done or start state.
QString leftState(OrganizerView &view)
{
    // Pages seen in these tests are startState, scanningState, categoryList and doneState.
    return view.findChild<QStackedWidget *>("leftContent")->currentWidget()->objectName();
}

QString rightState(OrganizerView &view)
{
    // The right stack shows emptyRight until a category is open, and filePanel after that.
    return view.findChild<QStackedWidget *>("rightPanel")->currentWidget()->objectName();
}

// The move's outcome has been told: its activity entry, written on the store writer, has been
// heard back from (the watcher goes once it has).
bool outcomeTold(OrganizerView &view)
{
    // Counts every QFutureWatcherBase child, so any watcher the view holds keeps this false.
    return view.findChildren<QFutureWatcherBase *>().isEmpty();
}

bool shown(OrganizerView &view, const char *name)
{
    QWidget *w = view.findChild<QWidget *>(name);
    // isVisibleTo(&view) judges visibility relative to the view, so the check also works in tests
    // that never show the view.
    return w && w->isVisibleTo(&view);
}

QStringList highlighted(OrganizerView &view)
{
    QStringList out;
    // A quick target counts as highlighted when the "active" property of its area, named
    // "quickTarget" plus the raw value, is true.
    for (QuickTarget target : OrganizerVM::allQuickTargets())
        if (view.findChild<ClickableArea *>("quickTarget" + OrganizerVM::rawValue(target))->property("active").toBool())
            out << OrganizerVM::rawValue(target);
    return out;
}

// An organiser listing Downloads, which holds a.png and b.pdf, whose question is answered
// "Organise"; the activity log's folder is there to be written to.
struct ListedDownloads
{
    // Members are built in order and destroyed in reverse: the dialogs are in place before the
    // view exists, and state outlives the view whose view model uses it.
    AppPlatform::ScopedScriptedDialogs dialogs;
    AppState state;
    OrganizerView view{new OrganizerVM(state)};
};

std::unique_ptr<ListedDownloads> listDownloads(const TestHome &home)
{
    // Any failed step returns nullptr, so the caller's QVERIFY fails. init removed the home
    // folder, and with it the log's folder, so that folder is made again here.
    if (!FixtureTree::build(home.path(), {"Downloads/a.png:3", "Downloads/b.pdf:4"})
        || !QDir().mkpath(QFileInfo(ActivityStore::shared().filePath()).path()))
        return nullptr;
    auto listed = std::make_unique<ListedDownloads>();
    // Answer 0 picks the first choice, which countsAndQuestion shows is "Organise".
    listed->dialogs->confirmationAnswers << 0;
    ViewTesting::testListModels(&listed->view);
    listed->view.viewModel()->scan(QuickTarget::downloads);
    // Waits for the category list, with qWaitFor's default timeout.
    if (!QTest::qWaitFor([&] { return leftState(listed->view) == QStringLiteral("categoryList"); }))
        return nullptr;
    return listed;
}

// Clicks the check of a row, where its delegate draws it.
void clickCheck(QListView *list, int row)
{
    // The click lands at the centre of the delegate's check rectangle for that row, as a user's
    // click would.
    const QModelIndex index = list->model()->index(row, 0);
    auto *delegate = qobject_cast<CheckableRowDelegate *>(list->itemDelegate());
    QVERIFY(delegate);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      delegate->checkRect(list->visualRect(index), index).center());
}
}

class tst_OrganizerView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startState();
    void fileSymbols_data();
    void fileSymbols();
    void scanStates_data();
    void scanStates();
    void countsAndQuestion_data();
    void countsAndQuestion();
    void checksFollowClicks();
    void cancelChangesNothing();
    void moveThatFailsStaysListed();
    void filesTheToolMovedLeaveTheLists_data();
    void filesTheToolMovedLeaveTheLists();
    void handedOverFolder_data();
    void handedOverFolder();
    void revealShowsTheFileWhereItIs_data();
    void revealShowsTheFileWhereItIs();
    void unwrittenLogIsNoted_data();
    void unwrittenLogIsNoted();

private:
    QString downloads() const { return m_home.filePath("Downloads"); }
    TestHome m_home;
};

void tst_OrganizerView::init()
{
    // An entry the test before could not write lands before this one looks at the log.
    QTRY_VERIFY_WITH_TIMEOUT(ActivityRecorder::keptCount() == 0, 2 * StoreRetry::kLongestPauseMs);
    // The home folder is removed and made again empty; unlike the view model tests, no fixture
    // survives between tests.
    QDir(m_home.path()).removeRecursively();
    QDir().mkpath(m_home.path());
    QFile::remove(ActivityStore::shared().filePath());
}

void tst_OrganizerView::startState()
{
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    // A fixed size keeps the saved screenshots comparable.
    view.resize(860, 640);
    view.show();
    QCOMPARE(leftState(view), QStringLiteral("startState"));
    QVERIFY(!shown(view, "bottomBar"));
    QCOMPARE(rightState(view), QStringLiteral("emptyRight"));
    QVERIFY(highlighted(view).isEmpty());
    view.grab().save(ViewTesting::shotPath("organiser-start"));
}

void tst_OrganizerView::fileSymbols_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("symbol");
    // The extension matches case-insensitively: "PDF" maps like "pdf".
    QTest::newRow("upper-case pdf") << "Scan.PDF"
                                    << "doc.richtext.fill";
    // Only the last extension counts, so .tar.gz is an archive while a bare .tar maps to the plain
    // document symbol.
    QTest::newRow("last extension counts") << "backup.tar.gz"
                                           << "archivebox.fill";
    QTest::newRow("tar") << "archive.tar"
                         << "doc.fill";
    QTest::newRow("no extension") << "Makefile"
                                  << "doc.fill";
    QTest::newRow("bundle") << "Tool.app"
                            << "app.fill";
    QTest::newRow("picture") << "a.HEIC"
                             << "photo.fill";
    QTest::newRow("installer") << "x.pkg"
                               << "arrow.down.app.fill";
    QTest::newRow("song") << "s.m4a"
                          << "music.note";
    QTest::newRow("film") << "f.mkv"
                          << "film.fill";
}

void tst_OrganizerView::fileSymbols()
{
    QFETCH(QString, name);
    QFETCH(QString, symbol);
    QCOMPARE(FileListModel::fileIcon(QUrl::fromLocalFile("/x/" + name)), symbol);
}

// A folder with loose files, an empty one and one that cannot be listed.
void tst_OrganizerView::scanStates_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("categories");
    QTest::newRow("loose files") << QStringList{"Downloads/a.png:300", "Downloads/Scan.PDF:5000", "Downloads/b.png:1"}
                                 << "categoryList"
                                 << "filePanel" << QStringList{"Documents", "Images"};
    // A trailing slash makes FixtureTree build an empty folder.
    QTest::newRow("empty folder") << QStringList{"Downloads/"} << "doneState"
                                  << "emptyRight" << QStringList{};
    // With no fixture, Downloads doesn't exist, because init wiped the home folder.
    QTest::newRow("missing folder") << QStringList{} << "doneState"
                                    << "emptyRight" << QStringList{};
}

void tst_OrganizerView::scanStates()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QStringList, categories);
    QVERIFY(FixtureTree::build(m_home.path(), fixture));
    QPromise<QList<OrganizeProposal>> held;
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(860, 640);
    view.show();
    // A held promise keeps the scan running so the scanning page can be checked and captured
    // before the result arrives.
    view.viewModel()->setProposer([&](const QUrl &) { return held.future(); });
    QTest::mouseClick(view.findChild<ClickableArea *>("quickTargetDownloads"), Qt::LeftButton);
    QCOMPARE(leftState(view), QStringLiteral("scanningState"));
    QVERIFY(!shown(view, "bottomBar"));
    QCOMPARE(highlighted(view), QStringList{"Downloads"});
    view.grab().save(ViewTesting::shotPath("organiser-scanning"));
    held.start();
    // The result is the real proposal for the folder on disk.
    held.addResult(OrganizerService::propose(downloads()));
    held.finish();
    QTRY_COMPARE(leftState(view), left);
    QCOMPARE(rightState(view), right);
    QCOMPARE(shown(view, "bottomBar"), !categories.isEmpty());
    QStringList listed;
    for (int row = 0; row < view.categoryModel()->rowCount(); ++row)
        listed << view.categoryModel()->index(row).data().toString();
    // Categories are expected in the order Documents, Images.
    QCOMPARE(listed, categories);
    QCOMPARE(highlighted(view), QStringList{"Downloads"});
    if (!categories.isEmpty()) {
        // The first category is open, its files on the right with their destination.
        QCOMPARE(view.categoryList()->currentIndex().row(), 0);
        QCOMPARE(ViewTesting::labelText(&view, "categoryName"), QStringLiteral("Documents"));
        // Scan.PDF's 5000 bytes show as "5 KB". The header's line keeps "files" for a single file,
        // while the row's count role says "1 file".
        QCOMPARE(ViewTesting::labelText(&view, "categoryLine"), QStringLiteral("1 files \u00B7 5 KB"));
        QCOMPARE(view.categoryModel()->index(0).data(ProposalListModel::FileCountRole).toString(),
                 QStringLiteral("1 file"));
        QCOMPARE(view.categoryModel()->index(1).data(ProposalListModel::FileCountRole).toString(),
                 QStringLiteral("2 files"));
        QCOMPARE(view.findChild<ElidedLabel *>("destinationText")->text(), QStringLiteral("Downloads/Documents"));
        // The destination is the category's subfolder inside the scanned folder, with the file
        // name kept.
        QCOMPARE(view.fileModel()->index(0).data(FileListModel::DestinationRole).toString(),
                 downloads() + "/Documents/Scan.PDF");
    }
    view.grab().save(ViewTesting::shotPath(QString("organiser-") + QTest::currentDataTag()));
}

// Counts in the bottom bar and the question before moving, one file and several.
void tst_OrganizerView::countsAndQuestion_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("title");
    QTest::newRow("one") << 1 << "1 file selected"
                         << "Move 1 file into subfolders?";
    QTest::newRow("three") << 3 << "3 files selected"
                           << "Move 3 files into subfolders?";
}

void tst_OrganizerView::countsAndQuestion()
{
    QFETCH(int, files);
    QFETCH(QString, count);
    QFETCH(QString, title);
    QStringList fixture;
    for (int i = 0; i < files; ++i)
        fixture << QStringLiteral("Downloads/f%1.png:1000").arg(i);
    QVERIFY(FixtureTree::build(m_home.path(), fixture));
    // No confirmation answer is queued, so the question ends without "Organise" and nothing moves;
    // the test checks only what was asked.
    AppPlatform::ScopedScriptedDialogs dialogs;
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(860, 640);
    view.show();
    view.viewModel()->scan(QuickTarget::downloads);
    QTRY_COMPARE(leftState(view), QStringLiteral("categoryList"));
    QCOMPARE(ViewTesting::labelText(&view, "selectedCount"), count);
    QVERIFY(shown(view, "selectedSize"));
    QCOMPARE(view.findChild<QPushButton *>("selectAll")->text(), QStringLiteral("Deselect All"));
    view.findChild<QPushButton *>("organiseNow")->click();
    QTRY_VERIFY(!view.viewModel()->isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    const AppPlatform::ConfirmationRequest &asked = dialogs->confirmationRequests.first();
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.message,
             QStringLiteral("Files will be moved into named subfolders inside \"Downloads\". Moved files "
                            "can be put back by hand; nothing is deleted."));
    QCOMPARE(asked.choices, QStringList{"Organise"});
    QVERIFY(!view.viewModel()->showConfirm());

    // Everything is chosen, so this click clears the selection: the size hides, "Organise Now" is
    // disabled and the button offers "Select All" again.
    view.findChild<QPushButton *>("selectAll")->click();
    QCOMPARE(ViewTesting::labelText(&view, "selectedCount"), QStringLiteral("Nothing selected"));
    QVERIFY(!shown(view, "selectedSize"));
    QVERIFY(!view.findChild<QPushButton *>("organiseNow")->isEnabled());
    QCOMPARE(view.findChild<QPushButton *>("selectAll")->text(), QStringLiteral("Select All"));
}

void tst_OrganizerView::checksFollowClicks()
{
    // The three files give Documents (c.pdf) as row 0 and Images (a.png, b.png) as row 1.
    QVERIFY(FixtureTree::build(m_home.path(), {"Downloads/a.png:3", "Downloads/b.png:2", "Downloads/c.pdf:9"}));
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    QVERIFY(ViewTesting::shownAt(&view, 860, 640));
    view.viewModel()->scan(QuickTarget::downloads);
    QTRY_COMPARE(leftState(view), QStringLiteral("categoryList"));
    // Open Images (the second category) and clear one of its files.
    view.categoryList()->setCurrentIndex(view.categoryModel()->index(1));
    QCOMPARE(ViewTesting::labelText(&view, "categoryName"), QStringLiteral("Images"));
    // Clearing one of Images' two files leaves 2 of 3 chosen and unticks Images.
    clickCheck(view.fileList(), 0);
    QCOMPARE(view.viewModel()->selectedFileCount(), 2);
    QVERIFY(!view.categoryModel()->index(1).data(ProposalListModel::TickedRole).toBool());
    QCOMPARE(view.findChild<QPushButton *>("selectCategory")->text(), QStringLiteral("Select"));
    QCOMPARE(view.findChild<QPushButton *>("selectAll")->text(), QStringLiteral("Select All"));
    // Selecting the partly chosen category chooses all of its files again.
    view.findChild<QPushButton *>("selectCategory")->click();
    QCOMPARE(view.viewModel()->selectedFileCount(), 3);
    QCOMPARE(view.findChild<QPushButton *>("selectCategory")->text(), QStringLiteral("Deselect"));
    // The checkmark of a category row ticks the whole category off, and keeps the row shown.
    clickCheck(view.categoryList(), 0);
    QCOMPARE(view.viewModel()->selectedFileCount(), 2);
    QCOMPARE(ViewTesting::labelText(&view, "categoryName"), QStringLiteral("Images"));
    // Space on the file row the keyboard is on.
    view.fileList()->setFocus();
    view.fileList()->setCurrentIndex(view.fileModel()->index(1));
    // Space on the current file row toggles that file's check, clearing the second Images file.
    QTest::keyClick(view.fileList(), Qt::Key_Space);
    QCOMPARE(view.viewModel()->selectedFileCount(), 1);
    view.grab().save(ViewTesting::shotPath("organiser-partly-chosen"));
}

void tst_OrganizerView::cancelChangesNothing()
{
    QVERIFY(FixtureTree::build(m_home.path(), {"Downloads/a.png:3", "Downloads/c.pdf:9"}));
    // With no answer queued the question ends unanswered, which counts as cancelled.
    AppPlatform::ScopedScriptedDialogs dialogs;
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->scan(QuickTarget::downloads);
    QTRY_COMPARE(leftState(view), QStringLiteral("categoryList"));
    const QList<OrganizeProposal> before = view.viewModel()->proposals();
    view.findChild<QPushButton *>("organiseNow")->click();
    QTRY_VERIFY(!view.viewModel()->isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    QCOMPARE(view.viewModel()->proposals().size(), before.size());
    QCOMPARE(view.viewModel()->selectedFileCount(), 2);
    QVERIFY(QFileInfo::exists(downloads() + "/a.png") && QFileInfo::exists(downloads() + "/c.pdf"));
    // No move means no activity entry, so the log file isn't even created.
    QVERIFY(!QFileInfo::exists(ActivityStore::shared().filePath()));
}

// A move that does nothing leaves the files listed and chosen, says why, and never shows the
// folder as tidy.
void tst_OrganizerView::moveThatFailsStaysListed()
{
    QVERIFY(FixtureTree::build(m_home.path(), {"Downloads/a.png:3", "Downloads/b.png:4"}));
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << 0;
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->scan(QuickTarget::downloads);
    QTRY_COMPARE(leftState(view), QStringLiteral("categoryList"));
    // A plain file named Images takes the place of the folder, so neither picture can move.
    QVERIFY(TestFiles::write(downloads() + "/Images", "in the way"));
    view.findChild<QPushButton *>("organiseNow")->click();
    QTRY_VERIFY(!view.viewModel()->isMoving());
    QCOMPARE(leftState(view), QStringLiteral("categoryList"));
    QCOMPARE(view.viewModel()->selectedFileCount(), 2);
    QVERIFY(view.findChild<QPushButton *>("organiseNow")->isEnabled());
    auto *notice = view.findChild<QMessageBox *>();
    QVERIFY(notice);
    // Both files fail, and the notice reports them both.
    QCOMPARE(notice->text(), QStringLiteral("2 files could not be moved"));
    QVERIFY(!QFileInfo::exists(ActivityStore::shared().filePath()));
}

// A folder handed over while the screen is shown is scanned at once and no quick target stays
// highlighted; one for another screen, or not a real folder, changes nothing.
void tst_OrganizerView::handedOverFolder_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("folder"); // relative to home
    QTest::addColumn<bool>("taken");
    QTest::newRow("a folder") << int(S::organizer) << "Handed" << true;
    QTest::newRow("for another screen") << int(S::storageBrowser) << "Handed" << false;
    QTest::newRow("a file") << int(S::organizer) << "Handed/x.pdf" << false;
    QTest::newRow("a link to a folder") << int(S::organizer) << "Link" << false;
}

void tst_OrganizerView::handedOverFolder()
{
    QFETCH(int, screen);
    QFETCH(QString, folder);
    QFETCH(bool, taken);
    // "Link->Handed" makes Link a link to the Handed folder, which the "a link to a folder" row
    // expects to be refused. Desktop's one file gives one category, and Handed's two files give
    // two.
    QVERIFY(FixtureTree::build(m_home.path(), {"Desktop/d.png:1", "Handed/x.pdf:5", "Handed/y.zip:6", "Link->Handed"}));
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->scan(QuickTarget::desktop);
    QTRY_COMPARE(leftState(view), QStringLiteral("categoryList"));
    // The navigator hands the folder to the chosen screen; only the organiser screen with a real
    // folder starts a new scan.
    state.navigator()->openWithFolder(static_cast<S>(screen), QUrl::fromLocalFile(m_home.filePath(folder)));
    if (!taken) {
        QCOMPARE(highlighted(view), QStringList{"Desktop"});
        QCOMPARE(view.viewModel()->targetFolder(), std::optional(OrganizerVM::folderOf(QuickTarget::desktop)));
        QCOMPARE(view.categoryModel()->rowCount(), 1);
        return;
    }
    QVERIFY(highlighted(view).isEmpty());
    QTRY_COMPARE(leftState(view), QStringLiteral("categoryList"));
    QCOMPARE(view.categoryModel()->rowCount(), 2);
    QCOMPARE(view.viewModel()->targetFolder(), std::optional(QUrl::fromLocalFile(m_home.filePath(folder))));
}

void tst_OrganizerView::revealShowsTheFileWhereItIs_data()
{
    QTest::addColumn<bool>("canOpen");
    QTest::newRow("file browser") << true;
    QTest::newRow("no file browser") << false;
}

// The file is shown where it lies; where nothing can show it, the notice the backup screens give
// says so.
void tst_OrganizerView::revealShowsTheFileWhereItIs()
{
    QFETCH(bool, canOpen);
    QVERIFY(FixtureTree::build(m_home.path(), {"Downloads/a.png:3"}));
    // The recording opener logs every reveal request, and canOpen decides whether it reports
    // success.
    AppPlatform::ScopedRecordingOpener opener;
    opener->canOpen = canOpen;
    AppState state;
    OrganizerView view(new OrganizerVM(state));
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    QVERIFY(ViewTesting::shownAt(&view, 860, 640));
    view.viewModel()->scan(QuickTarget::downloads);
    QTRY_COMPARE(rightState(view), QStringLiteral("filePanel"));
    // The reveal button sits inside the row's delegate, so it is clicked through the row.
    QVERIFY(ViewTesting::clickRowButton(view.fileList(), 0, FileRowDelegate::revealButton()));
    QCOMPARE(opener->revealedPaths, QStringList{downloads() + "/a.png"});
    auto *notice = view.findChild<QMessageBox *>("openFailure");
    // The "openFailure" notice appears only when the opener can't show the file.
    QCOMPARE(notice != nullptr, !canOpen);
    if (notice) {
        QCOMPARE(notice->text(), QStringLiteral("The folder could not be opened."));
        QCOMPARE(notice->informativeText(), "No file browser could show \"" + downloads() + "/a.png\".");
    }
}

void tst_OrganizerView::filesTheToolMovedLeaveTheLists_data()
{
    QTest::addColumn<QStringList>("byTheTool"); // organised by the command-line tool meanwhile
    QTest::addColumn<bool>("oneStuck");         // b.pdf cannot move: a file stands where Documents goes
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("onDisk"); // files below Downloads after

    // Both files were moved by the tool, so the window moves none and each file ends up in its
    // category folder only once.
    QTest::newRow("all of them") << QStringList{"a.png", "b.pdf"} << false << "No files were moved"
                                 << "2 files were already gone (moved by another program)."
                                 << QStringList{"Documents/b.pdf", "Images/a.png"};
    QTest::newRow("one of them") << QStringList{"a.png"} << false << "1 file organised"
                                 << "1 file was already gone (moved by another program)."
                                 << QStringList{"Documents/b.pdf", "Images/a.png"};
    // Documents is blocked after the tool's run, so b.pdf stays in Downloads and the blocking file
    // is listed too.
    QTest::newRow("one of them, the other stuck")
        << QStringList{"a.png"} << true << "1 file could not be moved"
        << "b.pdf: Not a directory\n\n1 file was already gone (moved by another program)."
        << QStringList{"Documents", "Images/a.png", "b.pdf"};
}

// Two programs at once: the window lists the folder, the command-line tool organises it, then
// the window's "Organise Now": the files already gone are no failure, leave the lists, and
// nothing else moves (no second copy, no numbered name).
void tst_OrganizerView::filesTheToolMovedLeaveTheLists()
{
    QFETCH(QStringList, byTheTool);
    QFETCH(bool, oneStuck);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, onDisk);
    const std::unique_ptr<ListedDownloads> listed = listDownloads(m_home);
    QVERIFY(listed);
    OrganizerView &view = listed->view;

    // The tool's proposals are drawn from the same folder on disk and run through OrganizerService
    // directly, like a second program would.
    const QList<OrganizeProposal> tools = OrganizerService::propose(downloads());
    QSet<QUuid> chosen;
    for (const OrganizeProposal &p : tools)
        for (const FileProposal &f : p.files)
            if (byTheTool.contains(f.name()))
                chosen.insert(f.id);
    QCOMPARE(OrganizerService::execute(tools, chosen).moved, byTheTool.size());
    if (oneStuck)
        QVERIFY(TestFiles::write(downloads() + "/Documents", "in the way"));

    view.findChild<QPushButton *>("organiseNow")->click();

    QTRY_VERIFY(!view.viewModel()->isMoving());
    // Waits until the activity entry has been heard back from, so the notice is final when it is
    // checked.
    QTRY_VERIFY(outcomeTold(view));
    auto *notice = view.findChild<QMessageBox *>("organiseOutcome");
    QVERIFY(notice);
    QCOMPARE(notice->text(), title);
    QCOMPARE(notice->informativeText(), text);
    // A stuck file stays listed and chosen, and gone files leave the selection.
    QCOMPARE(view.viewModel()->selectedFileCount(), oneStuck ? 1 : 0);
    QStringList found;
    QDirIterator it(downloads(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(downloads()).relativeFilePath(it.next());
    found.sort();
    QCOMPARE(found, onDisk);
}

void tst_OrganizerView::unwrittenLogIsNoted_data()
{
    QTest::addColumn<bool>("logFull");
    QTest::addColumn<bool>("oneStuck"); // a file that cannot move goes with the others
    QTest::addColumn<QString>("title"); // of the notice; empty for none
    QTest::newRow("log written") << false << false << QString();
    QTest::newRow("log full") << true << false << "2 files organised";
    QTest::newRow("log full, a file stuck") << true << true << "1 file could not be moved";
}

// The note the command-line tool prints when the activity log could not be written comes with
// the outcome: on its own, or under the files that stayed.
void tst_OrganizerView::unwrittenLogIsNoted()
{
    QFETCH(bool, logFull);
    QFETCH(bool, oneStuck);
    QFETCH(QString, title);
    const std::unique_ptr<ListedDownloads> listed = listDownloads(m_home); // init() took the log's folder away
    QVERIFY(listed);
    OrganizerView &view = listed->view;
    if (oneStuck)
        QVERIFY(TestFiles::write(downloads() + "/Images", "in the way"));
    // FullDisk::Kind::failingWrites makes writes fail once fill() has run; the "log written" row
    // creates it without filling.
    FullDisk disk(FullDisk::Kind::failingWrites);
    if (logFull)
        QVERIFY(disk.fill());
    view.findChild<QPushButton *>("organiseNow")->click();
    QTRY_VERIFY(!view.viewModel()->isMoving());
    QTRY_VERIFY(outcomeTold(view));
    auto *notice = view.findChild<QMessageBox *>("organiseOutcome");
    // When the log is written and nothing is stuck, no notice is left.
    QCOMPARE(notice != nullptr, !title.isEmpty());
    if (!notice)
        return;
    QCOMPARE(notice->text(), title);
    const QString note =
        "Note: The activity log could not be updated yet: Cannot write \"" + ActivityStore::shared().filePath()
        + "\": No space left on device. The entry is kept and written as soon as the log can be written.";
    // The note is expected at the end of the informative text; with a stuck file it follows that
    // file's line.
    QVERIFY2(notice->informativeText().endsWith(note), qPrintable(notice->informativeText()));
    QCOMPARE(notice->informativeText() == note, !oneStuck);
    // The entry is kept rather than written, so the log stays empty; the next test's init waits
    // until it has been written.
    QCOMPARE(ActivityStore::shared().load().isEmpty(), true);
}

QTEST_MAIN(tst_OrganizerView)
#include "tst_OrganizerView.moc"
