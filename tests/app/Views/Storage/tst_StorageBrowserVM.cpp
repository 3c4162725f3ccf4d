/*
 * Replays the storage browser's view model through scripted steps and checks where it ends up.
 * HeldWork stands in for the level measurements and the largest-files searches, so each call stays
 * open until a step finishes it. events() turns each step into a view model call, a finished piece
 * of work, or a change to the disk or the backup settings, and then settles the event loop. It
 * then compares the level stack, scan state, mode, order, largest files, call counts, failure
 * signals and the Trash. The smaller cases use a bare AppState and check raw values, cancelling,
 * handing a folder to the organiser, and adding a folder to the backup.
 */
#include "../../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Storage/StorageBrowserVM.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A slow scan under the test's control: every call waits until the test finishes it, and then
// answers with what the real service finds at that moment.
template <typename T>
class HeldWork
{
public:
    using Answer = std::function<T(const QUrl &)>;
    // The answer is stored but not called here; finish() calls it, so it sees the disk as it is
    // when the test lets the call end.
    explicit HeldWork(Answer answer) : m_answer(std::move(answer)) { }

    // Every call is recorded in order, so the index a step names ("done 0", "found 1") is the
    // order in which the view model asked.
    QFuture<T> start(const QUrl &url)
    {
        // QPromise cannot be copied, so each one sits behind a shared pointer that the copies of
        // Call in the list share; the promise outlives the view model's future.
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        m_calls.append({url, promise});
        return promise->future();
    }
    qsizetype count() const { return m_calls.size(); }
    // True once the view model has cancelled the future it was given, for example when a newer
    // navigation replaces this one or the view model is destroyed.
    bool cancelled(qsizetype i) const { return m_calls.at(i).promise->isCanceled(); }
    void finish(qsizetype i)
    {
        // The answer is worked out only now, so a move, a removal or a link made after start()
        // shows in the result.
        m_calls[i].promise->addResult(m_answer(m_calls.at(i).url));
        m_calls[i].promise->finish();
    }

private:
    struct Call
    {
        QUrl url;
        std::shared_ptr<QPromise<T>> promise;
    };
    Answer m_answer;
    QList<Call> m_calls;
};

// Node names joined by commas in their given order, the form the table's "sorted" column is
// written in.
QString names(const QList<FolderSizeNode> &nodes)
{
    QStringList out;
    for (const FolderSizeNode &n : nodes)
        out << n.name;
    return out.join(',');
}

}

class tst_StorageBrowserVM : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void events_data();
    void events();
    void rawValues();
    void supersededMeasuringIsCancelled();
    void handsAFolderToTheOrganiser();
    void addsAFolderToTheBackupOnce();

private:
    // Every fixture lives under "walk" in the test home, so init() can wipe it in one go.
    QString root(const QString &name) const { return m_home.filePath("walk/" + name); }
    TestHome m_home;
};

// R: A (a.bin 100, A1/deep.bin 200), B (b.bin 150), c.txt 50.  S: beta, Alpha, alpha.
void tst_StorageBrowserVM::init()
{
    // Each row starts from no saved settings, a fresh tree and an empty Trash, because the steps
    // move files and the final check lists the Trash.
    ViewTesting::forgetConfiguration(m_home);
    QDir(m_home.filePath("walk")).removeRecursively();
    QDir(m_home.dataHome() + "/Trash").removeRecursively();
    QVERIFY(TestFiles::write(root("R/A/a.bin"), QByteArray(100, 'a')));
    QVERIFY(TestFiles::write(root("R/A/A1/deep.bin"), QByteArray(200, 'd')));
    QVERIFY(TestFiles::write(root("R/B/b.bin"), QByteArray(150, 'b')));
    QVERIFY(TestFiles::write(root("R/c.txt"), QByteArray(50, 'c')));
    QVERIFY(TestFiles::write(root("S/beta/x"), QByteArray(3, 'x')));
    QVERIFY(TestFiles::write(root("S/Alpha/x"), QByteArray(2, 'x')));
    QVERIFY(TestFiles::write(root("S/alpha"), QByteArray(1, 'x')));
    // Decoys a link can lead to, with the names the browser listed.
    QVERIFY(TestFiles::write(root("D/a.bin"), QByteArray(7, 'v')));
    QVERIFY(TestFiles::write(root("E/A/a.bin"), QByteArray(7, 'v')));
    // Sizes 4, 3, 2, 1 give the size order file2,file10,file9,File1, and the name order must come
    // out as File1,file10,file2,file9: compared letter by letter, not by number.
    QVERIFY(TestFiles::write(root("N/file2"), QByteArray(4, 'x')));
    QVERIFY(TestFiles::write(root("N/file10"), QByteArray(3, 'x')));
    QVERIFY(TestFiles::write(root("N/file9"), QByteArray(2, 'x')));
    QVERIFY(TestFiles::write(root("N/File1"), QByteArray(1, 'x')));
}

// Steps: "limit N" (the largest-files search keeps N files), "nav R" (a new root below the fixture), "done N" (the N-th
// level measurement ends), "drill X", "back", "crumb I", "mode M", "sort O", "found N" (the N-th largest-files search
// ends), "trash X" / "keep X" (a move of the current level's X, confirmed / cancelled),
// "trash-largest X" (a confirmed move of the largest file named X), "gone X" (X vanishes from
// the disk behind the browser's back), "swap X->Y" (the folder X is replaced by a link to Y,
// the old one kept aside), "backup X" (X, as spelled, becomes a folder that is backed up),
// "destination X" (X, as spelled, becomes the backup destination),
// "refused X" (a confirmed move of the current level's X that must not happen).
void tst_StorageBrowserVM::events_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("stack"); // level folder names, ">" between
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("sorted");  // sortedNodes' names
    QTest::addColumn<QString>("largest"); // largest files' names; "…" while loading
    // Counts every call to the level provider, superseded ones included; a confirmed move adds one
    // for the new measurement.
    QTest::addColumn<int>("measured");    // level measurements started
    QTest::addColumn<int>("searched");    // largest-files searches started

    QTest::newRow("nothing chosen") << QStringList{} << "" << false << "List"
                                    << ""
                                    << "" << 0 << 0;
    QTest::newRow("a root is measured off the main thread") << QStringList{"nav R"} << "" << true << "List"
                                                            << ""
                                                            << "" << 1 << 0;
    QTest::newRow("a measured root") << QStringList{"nav R", "done 0"} << "R" << false << "List"
                                     << "A,B,c.txt"
                                     << "" << 1 << 0;
    QTest::newRow("drill in, then Back shows the stored level")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "back"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 2 << 0;
    // "nav R" is call 0 and "nav R/B" is call 1; call 1 ends first and shows B, and call 0 ending
    // later changes nothing.
    QTest::newRow("two fast navigations: the older ends last and is dropped")
        << QStringList{"nav R", "nav R/B", "done 1", "done 0"} << "B" << false << "List"
        << "b.bin"
        << "" << 2 << 0;
    QTest::newRow("two fast navigations: the older ends first and does not end the scan")
        << QStringList{"nav R", "nav R/B", "done 0"} << "" << true << "List"
        << ""
        << "" << 2 << 0;
    // A is call 1 and B is call 2; B ends first and gives R>B, and A ending afterwards must not be
    // stacked on top as R>B>A.
    QTest::newRow("two fast drills never stack siblings")
        << QStringList{"nav R", "done 0", "drill A", "drill B", "done 2", "done 1"} << "R>B" << false << "List"
        << "b.bin"
        << "" << 3 << 0;
    QTest::newRow("Back during a drill ends the scan and drops its level")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "drill A1", "back", "done 2"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 3 << 0;
    QTest::newRow("a crumb keeps the levels up to its own")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "drill A1", "done 2", "crumb 0"} << "R" << false
        << "List"
        << "A,B,c.txt"
        << "" << 3 << 0;
    QTest::newRow("a file or a stranger is not drilled into")
        << QStringList{"nav R", "done 0", "drill c.txt", "drill A1"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 1 << 0;
    QTest::newRow("Largest Files loads for the current folder")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "mode Largest Files", "found 0"} << "R>A" << false
        << "Largest Files"
        << "A1,a.bin"
        << "deep.bin,a.bin" << 2 << 1;
    QTest::newRow("Back in Largest Files loads the list again for the new folder")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "mode Largest Files", "found 0", "back", "found 1"}
        << "R" << false << "Largest Files"
        << "A,B,c.txt"
        << "deep.bin,b.bin,a.bin,c.txt" << 2 << 2;
    // "found 0" is the search for A, which is left behind; Back started search 1, which is still
    // open, so the list is still loading.
    QTest::newRow("a list found for a folder left behind is not shown")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "mode Largest Files", "back", "found 0"} << "R" << false
        << "Largest Files"
        << "A,B,c.txt"
        << "…" << 2 << 2;
    QTest::newRow("Largest, List, Largest: two searches, each from empty")
        << QStringList{"nav R", "done 0", "mode Largest Files", "found 0", "mode List", "mode Largest Files"} << "R"
        << false << "Largest Files"
        << "A,B,c.txt"
        << "…" << 1 << 2;
    QTest::newRow("Largest Files without a folder searches nothing")
        << QStringList{"mode Largest Files"} << "" << false << "Largest Files"
        << ""
        << "" << 0 << 0;
    QTest::newRow("a new root from Treemap returns to List and empties the list")
        << QStringList{"nav R", "done 0", "mode Treemap", "nav R/B", "done 1"} << "B" << false << "List"
        << "b.bin"
        << "" << 2 << 0;
    QTest::newRow("a new root while searching ends the search")
        << QStringList{"nav R", "done 0", "mode Largest Files", "nav R/B", "done 1", "found 0"} << "B" << false
        << "List"
        << "b.bin"
        << "" << 2 << 1;
    QTest::newRow("a step in from the treemap stays in Treemap")
        << QStringList{"nav R", "done 0", "mode Treemap", "drill A", "done 1"} << "R>A" << false << "Treemap"
        << "A1,a.bin"
        << "" << 2 << 0;
    QTest::newRow("name order: equal names keep their size order")
        << QStringList{"nav S", "done 0", "sort Name"} << "S" << false << "List"
        << "Alpha,alpha,beta"
        << "" << 1 << 0;
    QTest::newRow("size order is the measured order")
        << QStringList{"nav S", "done 0", "sort Name", "sort Size"} << "S" << false << "List"
        << "beta,Alpha,alpha"
        << "" << 1 << 0;
    QTest::newRow("a confirmed move measures the level again without the item")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "trash a.bin", "done 2"} << "R>A" << false << "List"
        << "A1"
        << "" << 3 << 0;
    QTest::newRow("while measured again the level stays in place")
        << QStringList{"nav R", "done 0", "trash c.txt"} << "R" << true << "List"
        << "A,B,c.txt"
        << "" << 2 << 0;
    QTest::newRow("a cancelled move changes nothing")
        << QStringList{"nav R", "done 0", "keep c.txt"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 1 << 0;
    QTest::newRow("a file moved from the largest files leaves that list at once")
        << QStringList{"nav R", "done 0", "mode Largest Files", "found 0", "trash-largest deep.bin", "done 1"} << "R"
        << false << "Largest Files"
        << "B,A,c.txt"
        << "b.bin,a.bin,c.txt" << 2 << 2;
    // With a limit of 2, search 0 finds deep.bin (200) and b.bin (150); after deep.bin moves,
    // search 1 finds b.bin (150) and a.bin (100), and A now weighs 100 so B comes before A.
    QTest::newRow("the next largest file moves up into the place freed")
        << QStringList{"limit 2", "nav R",  "done 0", "mode Largest Files", "found 0", "trash-largest deep.bin",
                       "done 1",  "found 1"}
        << "R" << false << "Largest Files"
        << "B,A,c.txt"
        << "b.bin,a.bin" << 2 << 2;
    QTest::newRow("what is left stays in view while the list is looked for again")
        << QStringList{"limit 2", "nav R", "done 0", "mode Largest Files", "found 0", "trash-largest deep.bin"} << "R"
        << true << "Largest Files"
        << "A,B,c.txt"
        << "b.bin" << 2 << 2;
    QTest::newRow("a move in List mode does not look for the largest files")
        << QStringList{"nav R", "done 0", "mode Largest Files", "found 0", "mode List", "trash A", "done 1"} << "R"
        << false << "List"
        << "B,c.txt"
        << "b.bin,c.txt" << 2 << 1;
    QTest::newRow("name order compares names letter by letter")
        << QStringList{"nav N", "done 0", "sort Name"} << "N" << false << "List"
        << "File1,file10,file2,file9"
        << "" << 1 << 0;
    QTest::newRow("a move that finds the item gone says so, and the level is measured again")
        << QStringList{"nav R", "done 0", "gone c.txt", "trash c.txt", "done 1"} << "R" << false << "List"
        << "A,B"
        << "" << 2 << 0;
    QTest::newRow("a level swapped for a link is not followed")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "swap R/A->D", "refused a.bin", "done 2"} << "R>A"
        << false << "List"
        << "a.bin"
        << "" << 3 << 0;
    QTest::newRow("the root's folder swapped for a link is not followed")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "swap R->E", "refused a.bin", "done 2"} << "R>A" << false
        << "List"
        << "a.bin"
        << "" << 3 << 0;
    // R/A/../B/ names the same folder as B, so moving B is refused even though the spelling
    // differs.
    QTest::newRow("a folder backed up stays, however it is spelled")
        << QStringList{"nav R", "done 0", "backup R/A/../B/", "refused B", "done 1"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 2 << 0;
    QTest::newRow("a folder holding one backed up stays")
        << QStringList{"nav R", "done 0", "backup R/A/A1", "refused A", "done 1"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 2 << 0;
    // One item the user picked and confirmed may go from inside a folder that must stay: the
    // Trash gives it back, and the backup still holds it.
    QTest::newRow("a file inside a folder backed up goes")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "backup R/A", "trash a.bin", "done 2"} << "R>A" << false
        << "List"
        << "A1"
        << "" << 3 << 0;
    QTest::newRow("a folder inside a folder backed up goes")
        << QStringList{"nav R", "done 0", "drill A", "done 1", "backup R/A", "trash A1", "done 2"} << "R>A" << false
        << "List"
        << "a.bin"
        << "" << 3 << 0;
    QTest::newRow("a largest file inside a folder backed up goes")
        << QStringList{"nav R", "done 0", "backup R/A", "mode Largest Files", "found 0", "trash-largest deep.bin",
                       "done 1"}
        << "R" << false << "Largest Files"
        << "B,A,c.txt"
        << "b.bin,a.bin,c.txt" << 2 << 2;
    QTest::newRow("a file inside the destination goes")
        << QStringList{"nav R", "done 0", "destination R/B", "drill B", "done 1", "trash b.bin", "done 2"} << "R>B"
        << false << "List"
        << ""
        << "" << 3 << 0;
    QTest::newRow("the destination itself stays")
        << QStringList{"nav R", "done 0", "destination R/B/", "refused B", "done 1"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 2 << 0;
    QTest::newRow("a folder holding the destination stays")
        << QStringList{"nav R", "done 0", "destination R/A/A1", "refused A", "done 1"} << "R" << false << "List"
        << "A,B,c.txt"
        << "" << 2 << 0;
    QTest::newRow("a folder moved takes its files off the largest list")
        << QStringList{"nav R", "done 0", "mode Largest Files", "found 0", "trash A", "done 1"} << "R" << false
        << "Largest Files"
        << "B,c.txt"
        << "b.bin,c.txt" << 2 << 2;
}

// Runs one row's steps in order on one view model, then checks the final state against the row's
// columns.
void tst_StorageBrowserVM::events()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, stack);
    QFETCH(bool, scanning);
    QFETCH(QString, mode);
    QFETCH(QString, sorted);
    QFETCH(QString, largest);
    QFETCH(int, measured);
    QFETCH(int, searched);

    AppState state;
    AppPlatform::ScopedScriptedDialogs dialogs;
    // Levels are measured by the real service, but only when a "done" step ends them.
    HeldWork<QList<FolderSizeNode>> levels([](const QUrl &url) { return FolderSizeService::scanLevel(url); });
    // Captured by reference, so a "limit" step affects every search that ends after it, even one
    // already started.
    int limit = 50;
    HeldWork<QList<LargeFileItem>> largestWork([&](const QUrl &url) { return LargestFilesScanner::scan(url, limit); });
    StorageBrowserVM vm(state);
    vm.setLevelProvider([&](const QUrl &url) { return levels.start(url); });
    vm.setLargestProvider([&](const QUrl &url) { return largestWork.start(url); });

    // A node of the current level by name; an unknown name gets a folder node outside the walked
    // tree, which is how "drill A1" from R tests a stranger.
    const auto nodeNamed = [&](const QString &name) {
        for (const FolderSizeNode &n : vm.currentNodes())
            if (n.name == name)
                return n;
        return FolderSizeNode(name, QUrl::fromLocalFile(root("elsewhere/" + name)), 1, true);
    };
    // Two passes, so events posted while the first pass runs also get a chance to be delivered
    // before the checks.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    // Each "refused" step must add exactly one trashFailed, and each confirmed move of a file
    // already removed from disk must add exactly one alreadyGone.
    QSignalSpy failed(&vm, &StorageBrowserVM::trashFailed);
    QSignalSpy alreadyGone(&vm, &StorageBrowserVM::alreadyGone);
    int failures = 0;
    int gone = 0;
    QStringList movedNames;
    for (const QString &step : std::as_const(steps)) {
        const QString verb = step.section(' ', 0, 0);
        const QString arg = step.section(' ', 1);
        if (verb == "limit") {
            limit = arg.toInt();
        } else if (verb == "nav") {
            vm.navigate(QUrl::fromLocalFile(root(arg)));
        } else if (verb == "done") {
            // A step may only end work the view model has already asked for; otherwise the row is
            // miswritten.
            QVERIFY2(arg.toInt() < levels.count(), qPrintable(step + ": not started"));
            levels.finish(arg.toInt());
        } else if (verb == "found") {
            QVERIFY2(arg.toInt() < largestWork.count(), qPrintable(step + ": not started"));
            largestWork.finish(arg.toInt());
        } else if (verb == "drill") {
            vm.drillIn(nodeNamed(arg));
        } else if (verb == "back") {
            vm.back();
        } else if (verb == "crumb") {
            vm.goToLevel(arg.toInt());
        } else if (verb == "mode") {
            // The table only uses valid raw values, so the optional is dereferenced without a
            // check.
            vm.setViewMode(*StorageBrowserVM::viewModeFromRawValue(arg));
        } else if (verb == "sort") {
            vm.setSortOrder(*StorageBrowserVM::sortOrderFromRawValue(arg));
        } else if (verb == "trash" || verb == "keep") {
            // The answer is queued before the move is asked for: 0 confirms the question and no
            // value cancels it.
            dialogs->confirmationAnswers << (verb == "trash" ? std::optional<int>(0) : std::nullopt);
            const FolderSizeNode node = nodeNamed(arg);
            // Checked before the move, because a missing item goes to alreadyGone and not to the
            // Trash.
            const bool there = QFileInfo::exists(node.url.toLocalFile());
            vm.trash(node);
            // The move finishes asynchronously; the next step must not start while it is still
            // running.
            QTRY_VERIFY(!vm.isMoving());
            if (verb == "trash" && there)
                movedNames << arg;
            if (verb == "trash" && !there)
                ++gone;
        } else if (verb == "refused") {
            dialogs->confirmationAnswers << std::optional<int>(0);
            vm.trash(nodeNamed(arg));
            QTRY_VERIFY(!vm.isMoving());
            ++failures;
        } else if (verb == "swap") {
            const QString folder = root(arg.section("->", 0, 0));
            // The real folder is kept aside under ".listed" and the path becomes a link to a decoy
            // holding files of the same name, so following the link would find something to move.
            QVERIFY(QFile::rename(folder, folder + ".listed"));
            QVERIFY(QFile::link(root(arg.section("->", 1)), folder));
        } else if (verb == "backup") {
            state.addCustomSource(QUrl::fromLocalFile(root(arg)));
        } else if (verb == "destination") {
            state.setSelectedDestination(BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(root(arg))));
        } else if (verb == "gone") {
            // A path relative to R, removed behind the browser's back.
            QVERIFY(QFile::remove(root("R/" + arg)));
        } else if (verb == "trash-largest") {
            std::optional<LargeFileItem> file;
            for (const LargeFileItem &f : vm.largestFiles())
                if (f.name() == arg)
                    file = f;
            QVERIFY2(file, qPrintable(step));
            dialogs->confirmationAnswers << std::optional<int>(0);
            // A largest file is moved through the same trash() as a level's items, wrapped as a
            // node marked false.
            vm.trash(FolderSizeNode(file->name(), file->url, file->sizeBytes, false));
            QTRY_VERIFY(!vm.isMoving());
            movedNames << arg;
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        settle();
        // Every question asked must have been answered by the end of its step.
        QVERIFY(!vm.pendingDelete());
    }

    QStringList levelNames;
    for (const StorageLevel &level : vm.stack())
        levelNames << level.url.fileName();
    // Each level is shown by its folder's last name, so ">" joins the stack in the table's form.
    QCOMPARE(levelNames.join('>'), stack);
    QCOMPARE(vm.isScanning(), scanning);
    QCOMPARE(StorageBrowserVM::rawValue(vm.viewMode()), mode);
    QCOMPARE(names(vm.sortedNodes()), sorted);
    QStringList largestNames;
    for (const LargeFileItem &f : vm.largestFiles())
        largestNames << f.name();
    // While a search is still open the table expects "…" and not whatever list the view model
    // still holds.
    QCOMPARE(vm.isLoadingLargest() ? QString("…") : largestNames.join(','), largest);
    QCOMPARE(int(levels.count()), measured);
    QCOMPARE(int(largestWork.count()), searched);
    QCOMPARE(int(failed.size()), failures);
    QCOMPARE(int(alreadyGone.size()), gone);
    // What was confirmed is in the Trash with its record; nothing else is.
    QStringList trashed = QDir(m_home.dataHome() + "/Trash/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Both sides are sorted, so the order of the moves does not matter, only which names reached
    // the Trash.
    trashed.sort();
    movedNames.sort();
    QCOMPARE(trashed, movedNames);
    // The Trash follows the freedesktop layout: each item in files/ must have a matching
    // .trashinfo record in info/.
    for (const QString &name : std::as_const(movedNames))
        QVERIFY(QFile::exists(m_home.dataHome() + "/Trash/info/" + name + ".trashinfo"));
}

void tst_StorageBrowserVM::rawValues()
{
    // Raw values are the shown names and are matched exactly, so "list" is rejected while "List"
    // would map.
    QVERIFY(StorageBrowserVM::viewModeFromRawValue(u"Largest Files") == StorageBrowserVM::ViewMode::largest);
    QVERIFY(!StorageBrowserVM::viewModeFromRawValue(u"list"));
    QVERIFY(StorageBrowserVM::sortOrderFromRawValue(u"Name") == StorageBrowserVM::SortOrder::name);
    QVERIFY(!StorageBrowserVM::sortOrderFromRawValue(u"Sort"));
}

// The default walks: a navigation that supersedes another cancels it, and a screen that is gone
// takes its walks along. What still waits in the pool never starts.
void tst_StorageBrowserVM::supersededMeasuringIsCancelled()
{
    // The view model keeps its default largest-files provider here; only the level walks are held.
    AppState state;
    HeldWork<QList<FolderSizeNode>> levels([](const QUrl &url) { return FolderSizeService::scanLevel(url); });
    auto vm = std::make_unique<StorageBrowserVM>(state);
    vm->setLevelProvider([&](const QUrl &url) { return levels.start(url); });
    vm->navigate(QUrl::fromLocalFile(root("R")));
    vm->navigate(QUrl::fromLocalFile(root("S")));
    // The second navigation supersedes the first, so only call 0 is cancelled.
    QVERIFY(levels.cancelled(0));
    QVERIFY(!levels.cancelled(1));
    // Destroying the view model must cancel the walk it still holds.
    vm.reset();
    QVERIFY(levels.cancelled(1));

    // The real walk, end to end.
    StorageBrowserVM real(state);
    // With no provider set, the view model's own walk runs on the real tree.
    real.navigate(QUrl::fromLocalFile(root("R")));
    QTRY_VERIFY(!real.isScanning());
    QCOMPARE(names(real.currentNodes()), QString("A,B,c.txt"));
    // 100 + 200 + 150 + 50 bytes under R, the two files in A counted whole.
    QCOMPARE(real.currentTotal(), qint64(500));
}

void tst_StorageBrowserVM::handsAFolderToTheOrganiser()
{
    AppState state;
    // The browser's screen is opened first, so the switch to the organiser is seen as a change of
    // screen.
    state.navigator()->open(Screen::storageBrowser);
    StorageBrowserVM vm(state);
    QSignalSpy handed(state.navigator(), &Navigator::folderHandedOver);
    QVERIFY(vm.organiseCurrentFolder(QUrl::fromLocalFile(root("R/A"))));
    QCOMPARE(state.selectedScreen(), std::optional(Screen::organizer));
    QCOMPARE(handed.size(), 1);
    // The second argument of the signal carries the folder that was handed over.
    QCOMPARE(handed.at(0).at(1).toUrl(), QUrl::fromLocalFile(root("R/A")));
    // A file is no folder to organise.
    QVERIFY(!vm.organiseCurrentFolder(QUrl::fromLocalFile(root("R/c.txt"))));
    // The refused file must not emit a second handover.
    QCOMPARE(handed.size(), 1);
}

void tst_StorageBrowserVM::addsAFolderToTheBackupOnce()
{
    AppState state;
    StorageBrowserVM vm(state);
    // Added twice with the same URL; AppState must end up holding one source.
    vm.addToBackup(QUrl::fromLocalFile(root("R/B")));
    vm.addToBackup(QUrl::fromLocalFile(root("R/B")));
    QCOMPARE(state.customSources().size(), 1);
    QCOMPARE(state.customSources().first().url, QUrl::fromLocalFile(root("R/B")));
}

// The moc include that follows is needed because the test class is declared in this file.
QTEST_MAIN(tst_StorageBrowserVM)
#include "tst_StorageBrowserVM.moc"
