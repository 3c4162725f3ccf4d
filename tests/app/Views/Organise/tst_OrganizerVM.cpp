/*
 * Tests OrganizerVM's selection rules, scan handling, target choice and execute results. A Fixture
 * builds three named categories of fake file proposals, and readyWith hands them back in an
 * already finished future. Each test scans, then changes the selection or executes, and checks the
 * view model's chosen ids, listed proposals, shown proposal, target folder and scanning state.
 * init removes the activity store file and pins Platform::Clock to kNow, so execute can expect at
 * most one entry with a known timestamp; cleanup lifts the pin. Tests that set no proposer or
 * mover build real files under TestHome with FixtureTree and check what ends up on disk.
 */
#include "Components/DialogProvider.h"
#include "Platform/System/Clock.h"
#include "Services/ActivityStore.h"
#include "Views/Organise/OrganizerVM.h"

#include "FixtureTree.h"
#include "TestHome.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using QuickTarget = OrganizerVM::QuickTarget;

namespace {
// The instant Platform::Clock is pinned to in init; execute compares the written activity entry's
// timestamp with it.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-14T15:00:00Z"), Qt::ISODate);

// Three categories made up by name: A holds a1 and a2, B holds b1, C holds c1, c2 and c3, with
// the sizes given; ids are drawn once per fixture and known by those names.
struct Fixture
{
    // One OrganizeProposal per category, in layout order A, B, C; after a scan the view model is
    // expected to show A's proposal first.
    QList<OrganizeProposal> proposals;
    // Category names and file names share this one hash, so a name may not be used twice across
    // categories and files.
    QHash<QString, QUuid> ids;

    Fixture()
    {
        // A's two files total 1500 + 2500 = 4000 bytes, which selectedSize checks; the other sizes
        // only need to differ.
        const QList<QPair<QString, QList<QPair<QString, qint64>>>> layout = {
            {"A", {{"a1", 1500}, {"a2", 2500}}},
            {"B", {{"b1", 10}}},
            {"C", {{"c1", 1}, {"c2", 2}, {"c3", 3}}},
        };
        for (const auto &[name, files] : layout) {
            QList<FileProposal> list;
            for (const auto &[file, size] : files) {
                // The file's id comes from FileProposal itself and is kept under the file name, so
                // tests can refer to files by name.
                FileProposal f(QUrl::fromLocalFile("/x/" + file), QUrl::fromLocalFile("/x/Other/" + file), size);
                ids.insert(file, f.id);
                list << f;
            }
            // Every category gets FileCategory::other and a fresh id, so the tests tell categories
            // apart by id only.
            OrganizeProposal p(QUuid::createUuid(), FileCategory::other, list);
            ids.insert(name, p.id);
            proposals << p;
        }
    }

    // Maps ids back to names by walking the hash, so an id drawn for an unknown name can't appear
    // in the result; sorting makes the result independent of hash order.
    QStringList names(const QSet<QUuid> &set) const
    {
        QStringList out;
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            if (set.contains(it.value()))
                out << it.key();
        out.sort();
        return out;
    }
};

// A proposer that hands back the fixture's proposals at once.
OrganizerVM::Proposer readyWith(const QList<OrganizeProposal> &proposals)
{
    // Each call builds a new promise and finishes it before returning the future; the folder asked
    // for is ignored, so every scan gets the same proposals.
    return [proposals](const QUrl &) {
        QPromise<QList<OrganizeProposal>> promise;
        promise.start();
        promise.addResult(proposals);
        promise.finish();
        return promise.future();
    };
}

// Moves the chosen files as "Organise Now" does, and gives the outcome once it has been told.
std::optional<OrganizerVM::Outcome> executed(OrganizerVM &vm)
{
    // The connection is made before execute is called, so an emission during the call is caught
    // too.
    std::optional<OrganizerVM::Outcome> told;
    const QMetaObject::Connection heard =
        QObject::connect(&vm, &OrganizerVM::executed, [&](const OrganizerVM::Outcome &outcome) { told = outcome; });
    // When execute returns false nothing is awaited and nullopt comes back; if the signal doesn't
    // arrive before qWaitFor's timeout, told also stays empty.
    if (vm.execute())
        (void)QTest::qWaitFor([&] { return told.has_value(); }); // the caller checks what was told
    // The lambda captures the local told by reference, so it must stop listening before this
    // function returns.
    QObject::disconnect(heard);
    return told;
}

// Lists file names in proposal order and then file order, unsorted, so callers also check the
// order.
QStringList fileNamesListed(const OrganizerVM &vm)
{
    QStringList out;
    for (const OrganizeProposal &p : vm.proposals())
        for (const FileProposal &f : p.files)
            out << f.name();
    return out;
}
}

class tst_OrganizerVM : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newViewModel();
    void selectionRules_data();
    void selectionRules();
    void selectedSize();
    void quickTargets_data();
    void quickTargets();
    void pickedFolder_data();
    void pickedFolder();
    void onlyTheNewestScanCounts_data();
    void onlyTheNewestScanCounts();
    void execute_data();
    void execute();
    void shownProposalAfterExecute_data();
    void shownProposalAfterExecute();

private:
    // The home folder that files are built in and that quick targets resolve under, as
    // quickTargets checks.
    TestHome m_home;
};

void tst_OrganizerVM::init()
{
    // Each row starts with no activity log file, so execute can expect exactly the one entry it
    // causes, or none.
    QFile::remove(ActivityStore::shared().filePath());
    Platform::Clock::setNow([] { return kNow; });
}

void tst_OrganizerVM::cleanup()
{
    Platform::Clock::setNow({});
}

// A fresh view model has nothing listed, chosen, targeted, running or awaiting confirmation.
void tst_OrganizerVM::newViewModel()
{
    OrganizerVM vm;
    QVERIFY(vm.proposals().isEmpty());
    QVERIFY(vm.selectedCategories().isEmpty() && vm.selectedFiles().isEmpty());
    QCOMPARE(vm.selectedFileCount(), 0);
    QVERIFY(!vm.targetFolder() && !vm.activeTarget() && !vm.selectedProposalID());
    QVERIFY(!vm.isScanning() && !vm.showConfirm());
    QCOMPARE(OrganizerVM::quickTargetFromRawValue(u"Downloads"), std::optional(QuickTarget::downloads));
    // Matching a raw value is case-sensitive: only the exact spelling "Downloads" gives a target.
    QCOMPARE(OrganizerVM::quickTargetFromRawValue(u"downloads"), std::nullopt);
}

// Steps: "cat X" toggles category X, "file f on|off X" sets file f in proposal X, "all" toggles
// everything; an unknown name stands for an id that nothing has.
void tst_OrganizerVM::selectionRules_data()
{
    // Expected categories and files are sorted names, as Fixture::names gives them.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("files");
    const QStringList everyFile{"a1", "a2", "b1", "c1", "c2", "c3"};
    QTest::newRow("scan chooses everything") << QStringList{} << QStringList{"A", "B", "C"} << everyFile;
    QTest::newRow("untick a category") << QStringList{"cat C"} << QStringList{"A", "B"}
                                       << QStringList{"a1", "a2", "b1"};
    QTest::newRow("tick it again") << QStringList{"cat C", "cat C"} << QStringList{"A", "B", "C"} << everyFile;
    // An unknown category id leaves the selection as it was.
    QTest::newRow("unknown category changes nothing")
        << QStringList{"cat nope"} << QStringList{"A", "B", "C"} << everyFile;
    // Clearing one file unticks its category even though its other files stay chosen.
    QTest::newRow("clearing a file unticks its category")
        << QStringList{"file c2 off C"} << QStringList{"A", "B"} << QStringList{"a1", "a2", "b1", "c1", "c3"};
    QTest::newRow("choosing it again ticks it")
        << QStringList{"file c2 off C", "file c2 on C"} << QStringList{"A", "B", "C"} << everyFile;
    // Toggling a partly chosen category selects all of its files instead of clearing them.
    QTest::newRow("partly chosen category becomes whole")
        << QStringList{"file c2 off C", "file c3 off C", "cat C"} << QStringList{"A", "B", "C"} << everyFile;
    // With C unticked, choosing c1 alone doesn't tick C again, because c2 and c3 are still
    // cleared.
    QTest::newRow("not yet all of the category")
        << QStringList{"cat C", "file c1 on C"} << QStringList{"A", "B"} << QStringList{"a1", "a2", "b1", "c1"};
    // b1 exists, but a proposal id that matches nothing leaves the file unchosen.
    QTest::newRow("file with an unknown proposal")
        << QStringList{"cat B", "file b1 on nope"} << QStringList{"A", "C"} << everyFile;
    // toggleSelectAll clears everything when all is chosen, and otherwise chooses all.
    QTest::newRow("select all with everything ticked clears") << QStringList{"all"} << QStringList{} << QStringList{};
    QTest::newRow("select all with one unticked chooses everything")
        << QStringList{"cat B", "all"} << QStringList{"A", "B", "C"} << everyFile;
    QTest::newRow("select all from nothing") << QStringList{"all", "all"} << QStringList{"A", "B", "C"} << everyFile;
}

void tst_OrganizerVM::selectionRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, files);
    Fixture fx;
    OrganizerVM vm;
    // The proposer returns an already finished future, yet the test still waits for the scanning
    // state to end.
    vm.setProposer(readyWith(fx.proposals));
    vm.scan(QUrl::fromLocalFile(m_home.filePath("Somewhere")));
    QTRY_VERIFY(!vm.isScanning());
    QCOMPARE(vm.selectedProposalID(), std::optional(fx.ids["A"]));
    // Unknown names get a freshly drawn id, which nothing in the fixture carries.
    const auto id = [&](const QString &name) { return fx.ids.value(name, QUuid::createUuid()); };
    for (const QString &step : steps) {
        // Words of a step: w[1] is the category or file name, w[2] is "on" or "off", and w[3] is
        // the proposal's name.
        const QStringList w = step.split(u' ');
        if (w[0] == "cat")
            vm.toggleCategory(id(w[1]));
        else if (w[0] == "file")
            vm.setFile(id(w[1]), w[2] == "on", id(w[3]));
        else
            vm.toggleSelectAll();
    }
    QCOMPARE(fx.names(vm.selectedCategories()), categories);
    QCOMPARE(fx.names(vm.selectedFiles()), files);
    // The count must equal the number of distinct chosen ids.
    QCOMPARE(vm.selectedFileCount(), files.size());
}

void tst_OrganizerVM::selectedSize()
{
    Fixture fx;
    OrganizerVM vm;
    vm.setProposer(readyWith(fx.proposals));
    vm.scan(QUrl::fromLocalFile(m_home.filePath("Somewhere")));
    QTRY_VERIFY(!vm.isScanning());
    // After the scan everything is chosen, so this toggle clears the selection before the test
    // picks files.
    vm.toggleSelectAll();
    vm.setFile(fx.ids["a1"], true, fx.ids["A"]);
    vm.setFile(fx.ids["a2"], true, fx.ids["A"]);
    vm.setFile(QUuid::createUuid(), true, fx.ids["A"]); // belongs to nothing listed: adds nothing
    // a1 (1500) + a2 (2500) = 4000 bytes; the extra random id adds nothing.
    QCOMPARE(vm.selectedBytes(), qint64(4000));
    QCOMPARE(vm.selectedSizeFormatted(), QStringLiteral("4 KB"));
}

void tst_OrganizerVM::quickTargets_data()
{
    QTest::addColumn<QuickTarget>("target");
    QTest::newRow("desktop") << QuickTarget::desktop;
    QTest::newRow("downloads") << QuickTarget::downloads;
}

void tst_OrganizerVM::quickTargets()
{
    QFETCH(QuickTarget, target);
    Fixture fx;
    // The promise is declared before vm so that it and asked outlive vm, whose proposer captures
    // both by reference.
    QPromise<QList<OrganizeProposal>> promise;
    QList<QUrl> asked;
    OrganizerVM vm;
    // The proposer returns a future that isn't finished yet, so the scan stays running until the
    // test fulfils the promise.
    vm.setProposer([&](const QUrl &folder) {
        asked << folder;
        return promise.future();
    });
    vm.scan(target);
    // A quick target resolves to home + "/" + its raw value.
    const QUrl folder = QUrl::fromLocalFile(m_home.path() + "/" + OrganizerVM::rawValue(target));
    QCOMPARE(asked, QList<QUrl>{folder});
    QCOMPARE(vm.activeTarget(), std::optional(target));
    QCOMPARE(vm.targetFolder(), std::optional(folder));
    QVERIFY(vm.isScanning());
    // While the scan runs, the old selection and proposals are already empty.
    QVERIFY(vm.selectedFiles().isEmpty() && vm.proposals().isEmpty());
    promise.start();
    promise.addResult(fx.proposals);
    promise.finish();
    QTRY_VERIFY(!vm.isScanning());
    QCOMPARE(vm.proposals().size(), 3);
    // The target folder stays the same after the result arrives.
    QCOMPARE(vm.targetFolder(), std::optional(folder));
}

void tst_OrganizerVM::pickedFolder_data()
{
    QTest::addColumn<bool>("picked");
    QTest::newRow("cancelled") << false;
    QTest::newRow("chosen") << true;
}

void tst_OrganizerVM::pickedFolder()
{
    QFETCH(bool, picked);
    // Scripted dialogs record each open request; when no answer is queued the request ends as
    // cancelled, as the "cancelled" row shows.
    AppPlatform::ScopedScriptedDialogs dialogs;
    // Desktop holds one file, and Picked holds two that replace it only when the folder is chosen.
    QVERIFY(FixtureTree::build(m_home.path(), {"Desktop/a.png:3", "Picked/b.pdf:4", "Picked/c.pdf:5"}));
    OrganizerVM vm;
    // No proposer is set, so the scan reads the real files FixtureTree built.
    vm.scan(QuickTarget::desktop);
    QTRY_VERIFY(!vm.isScanning());
    QCOMPARE(fileNamesListed(vm), QStringList{"a.png"});

    const QUrl folder = QUrl::fromLocalFile(m_home.filePath("Picked"));
    if (picked)
        dialogs->openAnswers << QList<QUrl>{folder};
    vm.pickCustomFolder();
    QCOMPARE(dialogs->openRequests.size(), 1);
    const AppPlatform::OpenPanelRequest &request = dialogs->openRequests.first();
    QVERIFY(!request.canChooseFiles && request.canChooseDirectories && !request.allowsMultipleSelection);
    QCOMPARE(request.prompt, QStringLiteral("Choose"));
    QCOMPARE(request.message, QStringLiteral("Select a folder to organise."));
    // A cancelled pick leaves the earlier target, listing and selection as they were and starts no
    // scan.
    if (!picked) {
        QVERIFY(!vm.isScanning());
        QCOMPARE(vm.activeTarget(), std::optional(QuickTarget::desktop));
        QCOMPARE(fileNamesListed(vm), QStringList{"a.png"});
        QCOMPARE(vm.selectedFileCount(), 1);
        return;
    }
    // A picked folder clears the quick target, so no quick target stays active.
    QVERIFY(!vm.activeTarget());
    QCOMPARE(vm.targetFolder(), std::optional(folder));
    QTRY_VERIFY(!vm.isScanning());
    QCOMPARE(fileNamesListed(vm), (QStringList{"c.pdf", "b.pdf"}));
}

// Two scans overlap: only the newest one's result is shown, whichever ends first, and only it
// ends the scanning state.
void tst_OrganizerVM::onlyTheNewestScanCounts_data()
{
    QTest::addColumn<bool>("olderEndsFirst");
    QTest::newRow("older ends first") << true;
    QTest::newRow("newer ends first") << false;
}

void tst_OrganizerVM::onlyTheNewestScanCounts()
{
    QFETCH(bool, olderEndsFirst);
    Fixture older, newer;
    // Declared before vm so the proposer's reference captures outlive it. The first scan gets the
    // first future and the second scan gets the second.
    QPromise<QList<OrganizeProposal>> first, second;
    int calls = 0;
    OrganizerVM vm;
    vm.setProposer([&](const QUrl &) { return (calls++ == 0 ? first : second).future(); });
    vm.scan(QuickTarget::desktop);
    vm.scan(QuickTarget::downloads);
    // Both promises start only after both scans began, so each result is delivered after the newer
    // scan is already running.
    first.start();
    second.start();
    const auto end = [](QPromise<QList<OrganizeProposal>> &p, const QList<OrganizeProposal> &r) {
        p.addResult(r);
        p.finish();
    };
    if (olderEndsFirst) {
        end(first, older.proposals);
        // Several rounds of events give the older result time to arrive; it must change neither
        // the scanning state nor the list.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(vm.isScanning());
        QVERIFY(vm.proposals().isEmpty());
        end(second, newer.proposals);
    } else {
        end(second, newer.proposals);
        // Once the newer result is in, the scanning state ends; the late older result that follows
        // must not replace the list.
        QTRY_VERIFY(!vm.isScanning());
        end(first, older.proposals);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!vm.isScanning());
    // Each Fixture draws fresh ids, so the first proposal's id shows whose result is listed.
    QCOMPARE(vm.proposals().first().id, newer.proposals.first().id);
    QCOMPARE(vm.activeTarget(), std::optional(QuickTarget::downloads));
    QCOMPARE(vm.targetFolder(), std::optional(OrganizerVM::folderOf(QuickTarget::downloads)));
}

// Real files in Downloads; a file listed as "name!" is gone before the move (another program
// moved it first), and "Images!" or "Documents!" puts a plain file where that category's folder
// should go, so every file of the category fails.
// "-name" clears that file's choice before organising.
void tst_OrganizerVM::execute_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("trouble");
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<QStringList>("listedAfter"); // file names still listed, in order
    QTest::addColumn<QStringList>("onDiskAfter"); // files, relative to Downloads
    QTest::addColumn<QString>("detail");          // of the entry written; empty for none
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("items");
    QTest::addColumn<qint64>("gone");

    // The sizes total 100 + 200 + 1000 + 30 + 7 = 1337 bytes.
    const QStringList files{"a.png:100", "b.png:200", "c.pdf:1000", "d.mp3:30", "e.zip:7"};
    QTest::newRow("all move") << files << QStringList{} << QStringList{} << QStringList{}
                              << QStringList{"Archives/e.zip", "Audio/d.mp3", "Documents/c.pdf", "Images/a.png",
                                             "Images/b.png"}
                              << "5 files sorted into subfolders in Downloads" << qint64(1337) << qint64(5)
                              << qint64(0);
    // A plain file named Images blocks that folder, so a.png and b.png (300 bytes) stay: 1337 -
    // 300 = 1037 bytes over 3 items. The blocking file shows up on disk as "Images".
    QTest::newRow("two of five fail") << files << QStringList{"Images!"} << QStringList{}
                                      << QStringList{"b.png", "a.png"}
                                      << QStringList{"Archives/e.zip", "Audio/d.mp3", "Documents/c.pdf",
                                                     "Images",         "a.png",       "b.png"}
                                      << "3 files sorted into subfolders in Downloads" << qint64(1037) << qint64(3)
                                      << qint64(0);
    // With Documents blocked only a.png moves, so 100 bytes and 1 item.
    QTest::newRow("one moves") << QStringList{"a.png:100", "c.pdf:1000"} << QStringList{"Documents!"} << QStringList{}
                               << QStringList{"c.pdf"} << QStringList{"Documents", "Images/a.png", "c.pdf"}
                               << "1 file sorted into subfolders in Downloads" << qint64(100) << qint64(1) << qint64(0);
    // Gone files leave the lists, count nowhere, and get no category folder.
    QTest::newRow("one was already gone")
        << QStringList{"a.png:100", "c.pdf:1000"} << QStringList{"c.pdf!"} << QStringList{} << QStringList{}
        << QStringList{"Images/a.png"} << "1 file sorted into subfolders in Downloads" << qint64(100) << qint64(1)
        << qint64(1);
    QTest::newRow("all were already gone")
        << QStringList{"a.png:100", "c.pdf:1000"} << QStringList{"a.png!", "c.pdf!"} << QStringList{} << QStringList{}
        << QStringList{} << QString() << qint64(0) << qint64(0) << qint64(2);
    QTest::newRow("none move") << QStringList{"a.png:100", "b.png:200"} << QStringList{"Images!"} << QStringList{}
                               << QStringList{"b.png", "a.png"} << QStringList{"Images", "a.png", "b.png"} << QString()
                               << qint64(0) << qint64(0) << qint64(0);
    // a.png is cleared first, so it stays in place while the rest move: 1337 - 100 = 1237 bytes
    // over 4 items.
    QTest::newRow("half a category chosen")
        << files << QStringList{} << QStringList{"a.png"} << QStringList{"a.png"}
        << QStringList{"Archives/e.zip", "Audio/d.mp3", "Documents/c.pdf", "Images/b.png", "a.png"}
        << "4 files sorted into subfolders in Downloads" << qint64(1237) << qint64(4) << qint64(0);
}

void tst_OrganizerVM::execute()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, trouble);
    QFETCH(QStringList, cleared);
    QFETCH(QStringList, listedAfter);
    QFETCH(QStringList, onDiskAfter);
    QFETCH(QString, detail);
    QFETCH(qint64, bytes);
    QFETCH(qint64, items);
    QFETCH(qint64, gone);
    const QString downloads = m_home.filePath("Downloads");
    // TestHome lives across rows and init leaves Downloads alone, so each row clears it itself.
    QDir(downloads).removeRecursively();
    QStringList entries;
    for (const QString &f : files)
        entries << "Downloads/" + f;
    QVERIFY(FixtureTree::build(m_home.path(), entries));

    OrganizerVM vm;
    vm.scan(QuickTarget::downloads);
    QTRY_VERIFY(!vm.isScanning());
    // Trouble is set up after the scan, so the listing still holds every file; chopped(1) drops
    // the trailing "!".
    for (const QString &t : trouble) {
        const QString name = t.chopped(1);
        if (name == "Images" || name == "Documents")
            QVERIFY(TestFiles::write(downloads + "/" + name, "not a folder"));
        else
            QVERIFY(QFile::remove(downloads + "/" + name));
    }
    for (const OrganizeProposal &p : vm.proposals())
        for (const FileProposal &f : p.files)
            if (cleared.contains(f.name()))
                vm.setFile(f.id, false, p.id);

    const std::optional<OrganizerVM::Outcome> told = executed(vm);
    QVERIFY(told);
    const OrganizerVM::Outcome &outcome = *told;
    QCOMPARE(outcome.moved, items);
    QCOMPARE(outcome.gone, gone);
    QCOMPARE(fileNamesListed(vm), listedAfter);
    // Whatever stays listed is chosen again, and its category ticked.
    QCOMPARE(vm.selectedFileCount(), listedAfter.size());
    // Every proposal still listed has its category ticked.
    QCOMPARE(vm.selectedCategories().size(), vm.proposals().size());
    QCOMPARE(vm.targetFolder(), std::optional(QUrl::fromLocalFile(downloads)));
    QStringList onDisk;
    // QDir::Files lists files only, so empty category folders don't appear, while a blocking plain
    // file does.
    QDirIterator it(downloads, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        onDisk << QDir(downloads).relativeFilePath(it.next());
    onDisk.sort();
    QCOMPARE(onDisk, onDiskAfter);

    // The entry is appended on the store writer; the outcome says when it has been.
    QCOMPARE(outcome.recording.isValid(), !detail.isEmpty());
    if (detail.isEmpty()) {
        QVERIFY(ActivityStore::shared().load().isEmpty());
        return;
    }
    // QFuture::result blocks until the write on the store writer has finished.
    QVERIFY(outcome.recording.result().written);
    const QList<ActivityEntry> log = ActivityStore::shared().load();
    QCOMPARE(log.size(), 1);
    const ActivityEntry &entry = log.first();
    QCOMPARE(entry.kind, ActivityEntry::Kind::organise);
    QCOMPARE(entry.title, QStringLiteral("Files organised"));
    QCOMPARE(entry.detail, detail);
    QCOMPARE(entry.bytesAffected, bytes);
    QCOMPARE(entry.itemCount, items);
    QCOMPARE(entry.timestamp, kNow);
}

void tst_OrganizerVM::shownProposalAfterExecute_data()
{
    QTest::addColumn<QString>("shown"); // before; empty for none
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("shown proposal keeps files") << "C" << QStringList{"a1", "a2", "c1"} << "C";
    QTest::newRow("shown proposal dropped") << "A" << QStringList{"a1", "a2"} << "B";
    QTest::newRow("everything moved") << "A" << QStringList{"a1", "a2", "b1", "c1", "c2", "c3"} << "";
    QTest::newRow("none shown stays none") << "" << QStringList{"a1", "a2"} << "";
}

void tst_OrganizerVM::shownProposalAfterExecute()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, chosen);
    QFETCH(QString, shownAfter);
    Fixture fx;
    OrganizerVM vm;
    vm.setProposer(readyWith(fx.proposals));
    // Every chosen file moves.
    vm.setMover([](const QList<OrganizeProposal> &, const QSet<QUuid> &selected, const std::function<bool()> &) {
        OrganizerService::ExecuteResult r;
        r.moved = selected.size();
        r.movedIds = selected;
        return r;
    });
    vm.scan(QUrl::fromLocalFile(m_home.filePath("Somewhere")));
    QTRY_VERIFY(!vm.isScanning());
    // Clears the selection that the scan chose, so that only the named files get chosen below.
    vm.toggleSelectAll();
    for (const QString &name : chosen)
        vm.setFile(fx.ids[name], true, fx.ids[QString(name.at(0).toUpper())]);
    vm.setSelectedProposalID(shown.isEmpty() ? std::nullopt : std::optional(fx.ids[shown]));
    QVERIFY(executed(vm));
    QCOMPARE(vm.selectedProposalID(), shownAfter.isEmpty() ? std::nullopt : std::optional(fx.ids[shownAfter]));
    // Proposals are empty only when something was shown and everything moved; that is the
    // "everything moved" row.
    QCOMPARE(vm.proposals().isEmpty(), shownAfter.isEmpty() && !shown.isEmpty());
}

QTEST_MAIN(tst_OrganizerVM)
#include "tst_OrganizerVM.moc"
