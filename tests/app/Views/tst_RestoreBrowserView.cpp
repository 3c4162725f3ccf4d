/*
 * Tests the restore browser: how snapshot folder names are parsed into dates, how a backup root is
 * read into a latest copy and a newest-first snapshot list, and how RestoreBrowserView shows each
 * state. The view tests click "openBackupFolder", answer the open panel with a queued URL and wait
 * with QTRY, because the folder is read off the main thread. One test replaces the view model's
 * provider with hand-held promises, so it decides in which order two reads finish. Screenshots of
 * each state are saved through shotPath.
 */
#include "Components/DialogProvider.h"
#include "Components/EmptyStateView.h"
#include "Components/RowDelegate.h"
#include "Platform/Opener.h"
#include "Views/Restore/RestoreBrowserVM.h"
#include "Views/Restore/RestoreBrowserView.h"
#include "Views/Restore/SnapshotFolder.h"
#include "Views/Restore/SnapshotListModel.h"
#include "Views/Restore/SnapshotRowDelegate.h"

#include "../ViewTesting.h"
#include "TestHome.h"

#include <QLabel>
#include <QListView>
#include <QPromise>
#include <QPushButton>

#include "Components/ElidedLabel.h"
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using ViewTesting::shotPath;

class tst_RestoreBrowserView : public QObject
{
    Q_OBJECT

private slots:
    void snapshotNames_data();
    void snapshotNames();
    void readsFixtureBackup();
    void latestWithoutSnapshots_data();
    void latestWithoutSnapshots();

    void screenStates();
    void openButtonsShowFoldersOnly();
    void longRootPathWraps();
    void theLaterReadWins();
    void tabReadsTheScreenDownward();

private:
    // Its path is the base for the deeply nested backup folder in longRootPathWraps.
    TestHome m_home;
};

namespace {
// Collects the text of every QLabel child with this object name, whether shown or not. With an
// empty name, findChildren matches every label, which is how the snapshot heading is found.
QStringList visibleLabels(QWidget *view, const QString &objectName)
{
    QStringList out;
    for (QLabel *l : view->findChildren<QLabel *>(objectName))
        out << l->text();
    return out;
}

// Returns the first child of type T with that object name, or nullptr. The tests use a null result
// to prove that a section or empty state has been removed.
template <typename T>
T *findNamed(QWidget *view, const QString &name)
{
    return view->findChild<T *>(name);
}

using ViewTesting::clickRowButton;
using ViewTesting::rowTexts;
}

// A snapshot name is yyyy-MM-dd-HHmm with every field in range and nothing around it. The rows
// test the edges: 0000 and 2359 pass, while hour 24, month 13, day 32, a colon, trailing text, a
// missing time, unpadded fields and a plain word all fail.
void tst_RestoreBrowserView::snapshotNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isSnapshot");
    QTest::newRow("pattern") << "2026-12-14-0930" << true;
    QTest::newRow("midnight") << "2026-01-01-0000" << true;
    QTest::newRow("last minute") << "2026-12-31-2359" << true;
    QTest::newRow("hour 24") << "2026-12-14-2400" << false;
    QTest::newRow("month 13") << "2026-13-14-0930" << false;
    QTest::newRow("day 32") << "2026-12-32-0930" << false;
    QTest::newRow("colon") << "2026-12-14-09:30" << false;
    QTest::newRow("trailing text") << "2026-12-14-0930 copy" << false;
    QTest::newRow("date only") << "2026-12-14" << false;
    QTest::newRow("single digits") << "2026-1-4-9300" << false;
    QTest::newRow("word") << "Latest" << false;
}

void tst_RestoreBrowserView::snapshotNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isSnapshot);
    // Only whether the parsed date is valid is checked, not its value.
    QCOMPARE(SnapshotFolder::dateFromName(name).isValid(), isSnapshot);
}

void tst_RestoreBrowserView::readsFixtureBackup()
{
    // The fixture lives in a temporary directory that is deleted when dir goes out of scope.
    QTemporaryDir dir;
    const QString root = dir.path() + "/Sorvane/Mac";
    QVERIFY(TestFiles::makeDir(root + "/Latest/Personal Files/Documents"));
    QVERIFY(TestFiles::makeDir(root + "/Reports"));
    // Listing order on disk is arbitrary; the result must be newest first across years.
    for (const char *name : {"2025-12-31-2359", "2026-03-01-0800", "2026-01-15-1200", "2024-07-04-0000"})
        QVERIFY(TestFiles::makeDir(root + "/Snapshots/" + name));
    // A file with a valid snapshot name must be skipped, because only folders count as snapshots.
    QVERIFY(TestFiles::write(root + "/Snapshots/2026-06-01-1000", "a file, not a folder"));
    // A dot-prefixed folder is expected to be left out even though the rest of its name is valid.
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/.2026-07-01-1000"));
    // A folder whose name does not match the pattern is left out.
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/old stuff"));
    // February 30 matches the pattern's shape but is not a real date, so this folder is dropped
    // too.
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/2026-02-30-1000"));

    const SnapshotFolder::Contents c = SnapshotFolder::read(QUrl::fromLocalFile(root));
    QVERIFY(c.latestURL.has_value());
    QCOMPARE(c.latestURL->toLocalFile(), root + "/Latest");
    QStringList names;
    for (const auto &s : c.snapshots)
        names << QFileInfo(s.folderURL.toLocalFile()).fileName();
    // Only the four valid folders remain, ordered by date and not by name or disk order: March
    // 2026, January 2026, December 2025, then July 2024.
    QCOMPARE(names, QStringList({"2026-03-01-0800", "2026-01-15-1200", "2025-12-31-2359", "2024-07-04-0000"}));
    // The name 2026-03-01-0800 becomes 1 March 2026 at 08:00.
    QCOMPARE(c.snapshots.first().date, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
}

// A Latest entry counts whether it is a folder or a file. It is missing only when nothing by that
// name exists.
void tst_RestoreBrowserView::latestWithoutSnapshots_data()
{
    QTest::addColumn<QString>("latestKind");
    QTest::addColumn<bool>("hasLatest");
    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("file named Latest") << "file" << true;
    QTest::newRow("none") << "none" << false;
}

void tst_RestoreBrowserView::latestWithoutSnapshots()
{
    QFETCH(QString, latestKind);
    QFETCH(bool, hasLatest);
    QTemporaryDir dir;
    // In the "none" case nothing is created, so no latest URL is expected.
    if (latestKind == "folder")
        QVERIFY(TestFiles::makeDir(dir.path() + "/Latest"));
    else if (latestKind == "file")
        QVERIFY(TestFiles::write(dir.path() + "/Latest", "x"));
    // A file where the snapshot folder should be is read as no snapshots, not as a failure.
    QVERIFY(TestFiles::write(dir.path() + "/Snapshots", "x"));
    const SnapshotFolder::Contents c = SnapshotFolder::read(QUrl::fromLocalFile(dir.path()));
    QCOMPARE(c.latestURL.has_value(), hasLatest);
    QVERIFY(c.snapshots.isEmpty());
}

// The screen's states as a user meets them: nothing opened, a backup made by this system (a
// latest copy and no snapshots), a cancelled panel, and a folder with dated snapshots.
void tst_RestoreBrowserView::screenStates()
{
    // "mine" has a Latest copy and no Snapshots folder. "other" has two snapshots and no Latest,
    // so opening one after the other swaps every section.
    QTemporaryDir dir;
    const QString mine = dir.path() + "/Drive/Sorvane/Mac";
    QVERIFY(TestFiles::makeDir(mine + "/Latest/Personal Files"));
    QVERIFY(TestFiles::makeDir(mine + "/Reports"));
    const QString other = dir.path() + "/Other";
    QVERIFY(TestFiles::makeDir(other + "/Snapshots/2026-11-02-0815"));
    QVERIFY(TestFiles::makeDir(other + "/Snapshots/2026-12-01-2200"));

    // dialogs records each open-panel request and answers from openAnswers. opener records URLs
    // instead of opening them.
    AppPlatform::ScopedScriptedDialogs dialogs;
    AppPlatform::ScopedRecordingOpener opener;
    RestoreBrowserView view;
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    auto *empty = findNamed<EmptyStateView>(&view, "noBackupFolder");
    QVERIFY(empty);
    QCOMPARE(empty->title(), QString("No Backup Folder Opened"));
    QCOMPARE(empty->message(),
             QString(
                 "Click \"Open Backup Folder\" and navigate to your Sorvane/DeviceName folder on your backup drive."));
    QCOMPARE(empty->icon(), QString("externaldrive.badge.timemachine"));
    view.grab().save(shotPath("restore-browser-empty"));

    auto *open = findNamed<QPushButton>(&view, "openBackupFolder");
    // Exactly one answer is queued. The second click below finds none, and the test treats that as
    // a cancelled panel.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(mine)};
    open->click();
    QCOMPARE(dialogs->openRequests.size(), 1);
    const AppPlatform::OpenPanelRequest request = dialogs->openRequests.first();
    // The panel must allow choosing exactly one directory and no files.
    QVERIFY(request.canChooseDirectories);
    QVERIFY(!request.canChooseFiles);
    QVERIFY(!request.allowsMultipleSelection);
    QCOMPARE(request.prompt, QString("Open"));
    QCOMPARE(request.message, QString("Navigate to your Sorvane/DeviceName folder on your backup drive."));
    QTRY_COMPARE(visibleLabels(&view, "rootPath"), QStringList{mine}); // read off the main thread
    QVERIFY(findNamed<QWidget>(&view, "latestSection"));
    auto *noSnapshots = findNamed<EmptyStateView>(&view, "noSnapshots");
    QVERIFY(noSnapshots);
    QCOMPARE(noSnapshots->title(), QString("No Snapshots Found"));
    QCOMPARE(noSnapshots->message(), QString("This folder doesn't appear to contain Sorvane snapshots."));
    // Once a folder has been read, the no-folder empty state is removed, not just hidden.
    QVERIFY(!findNamed<EmptyStateView>(&view, "noBackupFolder"));
    view.grab().save(shotPath("restore-browser-latest"));

    // A cancelled panel changes nothing.
    open->click();
    QCoreApplication::processEvents();
    QCOMPARE(visibleLabels(&view, "rootPath"), QStringList{mine});
    QVERIFY(view.latestURL().has_value());

    // Another folder replaces the path, the latest section and the list.
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(other)};
    open->click();
    // QTRY again, because the replacement read also finishes off the main thread.
    QTRY_COMPARE(visibleLabels(&view, "rootPath"), QStringList{other});
    QVERIFY(!findNamed<QWidget>(&view, "latestSection"));
    QVERIFY(!findNamed<EmptyStateView>(&view, "noSnapshots"));
    QCOMPARE(view.snapshots().size(), 2);
    // Newest first: 2026-12-01-2200 comes before 2026-11-02-0815.
    QCOMPARE(view.snapshots().first().folderURL, QUrl::fromLocalFile(other + "/Snapshots/2026-12-01-2200"));
    QCOMPARE(rowTexts(view.snapshotList()),
             QStringList({view.snapshots().at(0).label(), view.snapshots().at(1).label()}));
    // The heading shows the snapshot count, here two.
    QVERIFY(visibleLabels(&view, QString()).contains("Snapshots (2)"));
    view.grab().save(shotPath("restore-browser-snapshots"));

    // Each row opens its own snapshot folder.
    QVERIFY(clickRowButton(view.snapshotList(), 0, SnapshotRowDelegate::openButton()));
    QCOMPARE(opener->openedUrls, QList<QUrl>{QUrl::fromLocalFile(other + "/Snapshots/2026-12-01-2200")});
}

// Builds a root whose only entry is a Latest file and checks what the open-latest button passes to
// the opener.
void tst_RestoreBrowserView::openButtonsShowFoldersOnly()
{
    // An item named Latest that is a file (here an executable script) is shown in its folder,
    // never launched.
    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.path() + "/Latest", "#!/bin/sh\necho hi\n"));
    // The owner's execute bit is added so the file is a runnable script.
    QFile::setPermissions(dir.path() + "/Latest", QFile::permissions(dir.path() + "/Latest") | QFile::ExeOwner);
    AppPlatform::ScopedScriptedDialogs dialogs;
    AppPlatform::ScopedRecordingOpener opener;
    RestoreBrowserView view;
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(dir.path())};
    findNamed<QPushButton>(&view, "openBackupFolder")->click();
    QPushButton *openLatest = nullptr;
    QTRY_VERIFY((openLatest = findNamed<QPushButton>(&view, "openLatest")));
    openLatest->click();
    // The opener receives the folder that holds Latest, not the file itself.
    QCOMPARE(opener->openedUrls, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
}

// A deeply nested backup folder wraps its path line instead of widening the screen.
void tst_RestoreBrowserView::longRootPathWraps()
{
    // Each repeat is 28 characters with no spaces, so the 8 repeats give one 224-character word
    // that cannot wrap at a blank.
    const QString deep = m_home.path() + "/" + QString("AFolderNameWithoutAnySpaces_").repeated(8) + "/Sorvane/Mac";
    QVERIFY(QDir().mkpath(deep + "/Latest"));
    RestoreBrowserView view;
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.resize(860, 620);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Scripted dialogs only need to exist before the click that asks for a panel.
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(deep)};
    view.findChild<QPushButton *>("openBackupFolder")->click();
    QTRY_VERIFY(view.findChild<QLabel *>("rootPath"));
    QCoreApplication::processEvents();
    auto *scroll = view.findChild<QScrollArea *>();
    // The scroll area's page must not ask for more width than its viewport gives, so there is no
    // sideways scrolling.
    QVERIFY(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width());
    auto *path = view.findChild<ElidedLabel *>("rootPath");
    QVERIFY(path);
    QCOMPARE(path->text(), deep);
    // The path label must be given at least the height its wrapped lines need at its current
    // width.
    QVERIFY(path->height() >= path->heightForWidth(path->width()));
}

// A slow drive: the folder opened first answers after the one opened next. The screen shows
// the later choice, whole, and nothing of the earlier one.
void tst_RestoreBrowserView::theLaterReadWins()
{
    // pending maps each root path to its promise, which stays unfinished until answer is called.
    // promises owns the promises so they outlive the provider calls.
    QMap<QString, QPromise<SnapshotFolder::Contents> *> pending;
    std::vector<std::unique_ptr<QPromise<SnapshotFolder::Contents>>> promises;
    RestoreBrowserView view;
    QVERIFY(ViewTesting::testListModels(&view) > 0);
    view.viewModel()->setProvider([&](const QUrl &root) {
        promises.push_back(std::make_unique<QPromise<SnapshotFolder::Contents>>());
        pending.insert(root.toLocalFile(), promises.back().get());
        // start() puts the future into the running state before it is handed out, so the view
        // model sees the read as still in progress.
        promises.back()->start();
        return promises.back()->future();
    });
    // Completes the read for root with a Latest URL and the named snapshots, then finishes its
    // promise.
    const auto answer = [&](const QString &root, const QStringList &snapshots) {
        SnapshotFolder::Contents contents;
        contents.latestURL = QUrl::fromLocalFile(root + "/Latest");
        for (const QString &name : snapshots)
            contents.snapshots.append(
                {SnapshotFolder::dateFromName(name), QUrl::fromLocalFile(root + "/Snapshots/" + name)});
        pending.value(root)->addResult(contents);
        pending.value(root)->finish();
    };
    // Both reads are started before either is answered, so the slow one is still pending when the
    // fast one finishes.
    view.viewModel()->loadSnapshots(QUrl::fromLocalFile("/slow"));
    view.viewModel()->loadSnapshots(QUrl::fromLocalFile("/fast"));
    QVERIFY(view.viewModel()->isLoading());
    answer("/fast", {"2026-12-01-2200"});
    QTRY_COMPARE(view.chosenBackupRoot(), std::optional<QUrl>(QUrl::fromLocalFile("/fast")));
    // Loading ends with the latest request's answer, even though the earlier request is still
    // open.
    QVERIFY(!view.viewModel()->isLoading());
    // The stale answer has two snapshots, so any part of it that got through would change the
    // counts checked below.
    answer("/slow", {"2025-01-01-0000", "2025-02-01-0000"});
    QCoreApplication::processEvents();
    QCOMPARE(view.chosenBackupRoot(), std::optional<QUrl>(QUrl::fromLocalFile("/fast")));
    QCOMPARE(view.latestURL(), std::optional<QUrl>(QUrl::fromLocalFile("/fast/Latest")));
    QCOMPARE(view.snapshots().size(), 1);
    // The list model must match the view's snapshots too, so a late answer cannot refill the rows
    // alone.
    QCOMPARE(view.snapshotModel()->rowCount(), 1);
}

// Tab goes down the screen as it reads: the folder to open, the latest copy's button above the
// snapshots, then the snapshots.
void tst_RestoreBrowserView::tabReadsTheScreenDownward()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/Sorvane/Mac";
    QVERIFY(TestFiles::makeDir(root + "/Latest/Personal Files"));
    QVERIFY(TestFiles::makeDir(root + "/Snapshots/2026-11-02-0815"));
    AppPlatform::ScopedScriptedDialogs dialogs;
    RestoreBrowserView view;
    view.resize(860, 620);
    view.show();
    // Keyboard focus and Tab only work in the active window, so exposure alone is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    dialogs->openAnswers << QList<QUrl>{QUrl::fromLocalFile(root)};
    findNamed<QPushButton>(&view, "openBackupFolder")->click();
    QTRY_COMPARE(view.snapshots().size(), 1);
    // A widget put into a shown screen shows on the next turn of the event loop.
    QTRY_VERIFY(findNamed<QPushButton>(&view, "openLatest")
                && findNamed<QPushButton>(&view, "openLatest")->isVisible());
    QWidget *open = findNamed<QPushButton>(&view, "openBackupFolder");
    // Tab starts from the open button, so the two presses below should reach the latest button and
    // then the list.
    open->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached, (QStringList{"openLatest", "snapshotList"}));
}

QTEST_MAIN(tst_RestoreBrowserView)
#include "tst_RestoreBrowserView.moc"
