/*
 * Drives JunkCleanerVM through its public calls against scan results built as real files under a
 * test home, and checks ticks, category states, byte totals, the confirmation question, what lands
 * in the Trash and the activity entry written. A test either hands a finished scan in through
 * scanReady or installs a provider whose QPromise it finishes itself, which lets it choose when
 * and in what order results arrive. Items are found by name through idOf, ticked through tick and
 * read back in listing order through tickedNames. Cleaning is answered by scripted or swapping
 * dialog providers, and every clean is followed by waiting for isMoving to turn false before
 * anything is checked.
 */
#include "../../ChangingWhileAsked.h"
#include "../../PendingCalls.h"
#include "../../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "EarlierMoves.h"
#include "FixtureTree.h"
#include "JunkFixture.h"
#include "Platform/Folders/Trash.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/ActivityStore.h"
#include "Services/JunkScanner.h"
#include "TestHome.h"
#include "Views/Clean/JunkCleanerVM.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using State = JunkCleanerVM::SelectionState;
// Needed so QTest::addColumn<State> and QFETCH can carry SelectionState values through the data
// tables.
Q_DECLARE_METATYPE(JunkCleanerVM::SelectionState)

namespace {

// The junk a fake scan finds, one "category/name:bytes" per item ("gone" in a name: listed but
// no longer on disk, as when another program moved it; "kept": its move is refused). Items of
// "trash" lie in the Trash's files folder.
const QStringList kJunk = {
    "userCaches/a.cache:100", "userCaches/b.cache:200", "userCaches/c.cache:300",
    "userLogs/x.log:10",      "userLogs/y.log:20",      "trash/old.txt:5000",
};

}

// Each data-driven slot pairs with a _data slot of the same name, and QtTest runs the slot once
// per row that the _data slot adds.
class tst_JunkCleanerVM : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startsEmpty();
    void selectionStates_data();
    void selectionStates();
    void toggleAll_data();
    void toggleAll();
    void selectAllAndDeselectAllLeaveTheTrashOut();
    void rescanClearsTicksAndDropsStaleOnes();
    void overlappingScansApplyOnlyTheNewest_data();
    void overlappingScansApplyOnlyTheNewest();
    void clean_data();
    void clean();
    void cleanAsksWithTheSelection();
    void cleanLeavesWhatMustStay_data();
    void cleanLeavesWhatMustStay();
    void filesSharedByItemsCountOnce_data();
    void filesSharedByItemsCountOnce();

private:
    // Makes the files of `entries` and the categories listing them, in the order given.
    QList<JunkCategory> makeJunk(const QStringList &entries);
    void scanReady(JunkCleanerVM &vm, const QList<JunkCategory> &found);
    QUuid idOf(const JunkCleanerVM &vm, const QString &name) const;
    QStringList tickedNames(const JunkCleanerVM &vm) const;
    void tick(JunkCleanerVM &vm, const QStringList &names);
    QJsonArray activityLog() const;

    TestHome m_home; // before the first use of the shared activity store
};

// QtTest calls init before each test function and again before each row of a data-driven one, so
// this call is repeated for every row.
void tst_JunkCleanerVM::init()
{
    clearEarlierMoves(m_home);
}

QList<JunkCategory> tst_JunkCleanerVM::makeJunk(const QStringList &entries)
{
    return JunkFixture::make(m_home, entries);
}

void tst_JunkCleanerVM::scanReady(JunkCleanerVM &vm, const QList<JunkCategory> &found)
{
    JunkFixture::scanReady(vm, found);
}

// Searches every category in listing order and returns the first item whose name matches, so names
// in the fixtures are expected to be unique across categories.
QUuid tst_JunkCleanerVM::idOf(const JunkCleanerVM &vm, const QString &name) const
{
    for (const JunkCategory &c : vm.categories())
        for (const JunkItem &i : c.items)
            if (i.name() == name)
                return i.id;
    // Passing this fresh id to setSelected names no item, so ticking a name that is absent from
    // the list exercises the view model's handling of unknown ids.
    return QUuid::createUuid(); // an item not listed
}

// Walks the categories and items in the order listed rather than iterating the selection set, so
// the result has a stable order for comparison; ids in the selection that match no listed item are
// left out.
QStringList tst_JunkCleanerVM::tickedNames(const JunkCleanerVM &vm) const
{
    QStringList out;
    for (const JunkCategory &c : vm.categories())
        for (const JunkItem &i : c.items)
            if (vm.selectedItemIDs().contains(i.id))
                out << i.name();
    return out;
}

// Ticks one at a time through setSelected, so each name can raise its own selection notice; tests
// that count notices start their spy only after this.
void tst_JunkCleanerVM::tick(JunkCleanerVM &vm, const QStringList &names)
{
    for (const QString &name : names)
        vm.setSelected(idOf(vm, name), true);
}

QJsonArray tst_JunkCleanerVM::activityLog() const
{
    return ViewTesting::activityLog();
}

// A freshly built view model has no list, no shown category, no ticks, no running scan and no open
// question, and its selected total is zero.
void tst_JunkCleanerVM::startsEmpty()
{
    JunkCleanerVM vm;
    QVERIFY(vm.categories().isEmpty());
    QVERIFY(!vm.selectedCategoryID());
    QVERIFY(vm.selectedItemIDs().isEmpty());
    QVERIFY(!vm.isScanning());
    QVERIFY(!vm.showCleanConfirm());
    QCOMPARE(vm.totalSelectedBytes(), qint64(0));
}

// Each row ticks some names across the whole list, then checks the state and allSelected of one
// category only.
void tst_JunkCleanerVM::selectionStates_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("allSelected");

    QTest::newRow("none") << "userCaches" << QStringList{} << State::none << false;
    QTest::newRow("none here, some elsewhere") << "userCaches" << QStringList{"x.log"} << State::none << false;
    QTest::newRow("partial") << "userCaches" << QStringList{"b.cache"} << State::partial << false;
    QTest::newRow("all") << "userCaches" << QStringList{"a.cache", "b.cache", "c.cache"} << State::all << true;
    // allSelected is true for a category with no items because none of its items is unticked,
    // while its state stays none.
    QTest::newRow("empty category") << "empty" << QStringList{"a.cache"} << State::none << true;
    // Nothing in the Trash can be ticked: its category is never partly or wholly ticked.
    QTest::newRow("already in the Trash") << "trash" << QStringList{"old.txt"} << State::none << true;
}

void tst_JunkCleanerVM::selectionStates()
{
    QFETCH(QString, category);
    QFETCH(QStringList, ticked);
    QFETCH(State, state);
    QFETCH(bool, allSelected);

    JunkCleanerVM vm;
    QList<JunkCategory> found = makeJunk(kJunk);
    // Appended after the fixture so the list holds a category with no items beside the real ones.
    found.append(JunkCategory("empty", "Empty", "doc.fill", {}));
    scanReady(vm, found);
    tick(vm, ticked);
    // The iterators come from two calls to categories(), so the comparison relies on both calls
    // referring to the same stored list.
    const auto at = std::find_if(vm.categories().begin(), vm.categories().end(),
                                 [&](const JunkCategory &c) { return c.id == category; });
    QVERIFY(at != vm.categories().end());
    QCOMPARE(vm.selectionState(*at), state);
    QCOMPARE(vm.allSelected(*at), allSelected);
}

// before ticks items anywhere in the list; after is every ticked name in listing order once
// toggleAll has run on the one category.
void tst_JunkCleanerVM::toggleAll_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("none ticked: ticks all")
        << "userCaches" << QStringList{"x.log"} << QStringList{"a.cache", "b.cache", "c.cache", "x.log"};
    QTest::newRow("some ticked: ticks all")
        << "userCaches" << QStringList{"b.cache"} << QStringList{"a.cache", "b.cache", "c.cache"};
    QTest::newRow("all ticked: unticks them, others stay")
        << "userCaches" << QStringList{"a.cache", "b.cache", "c.cache", "y.log"} << QStringList{"y.log"};
    // The Trash category has nothing tickable, so toggling it changes nothing and x.log stays
    // ticked.
    QTest::newRow("already in the Trash: nothing") << "trash" << QStringList{"x.log"} << QStringList{"x.log"};
}

void tst_JunkCleanerVM::toggleAll()
{
    QFETCH(QString, category);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    JunkCleanerVM vm;
    scanReady(vm, makeJunk(kJunk));
    tick(vm, before);
    QSignalSpy changes(&vm, &JunkCleanerVM::selectedItemIDsChanged);
    for (const JunkCategory &c : vm.categories())
        if (c.id == category)
            vm.toggleAll(c);
    QCOMPARE(tickedNames(vm), after);
    // One notice for the whole toggle, not one per item.
    QCOMPARE(changes.size(), before == after ? 0 : 1);
}

// old.txt lies in the Trash, so ticking it is refused and canTick reports false for its id.
void tst_JunkCleanerVM::selectAllAndDeselectAllLeaveTheTrashOut()
{
    JunkCleanerVM vm;
    scanReady(vm, makeJunk(kJunk));
    tick(vm, {"old.txt"});
    QVERIFY(vm.selectedItemIDs().isEmpty());
    QVERIFY(!vm.canTick(idOf(vm, "old.txt")));

    vm.selectAll();
    QCOMPARE(tickedNames(vm), (QStringList{"a.cache", "b.cache", "c.cache", "x.log", "y.log"}));
    // What would be freed leaves out what is already in the Trash.
    QCOMPARE(vm.totalSelectedBytes(), qint64(630));
    vm.deselectAll();
    QVERIFY(vm.selectedItemIDs().isEmpty());
    QCOMPARE(vm.totalSelectedBytes(), qint64(0));
}

// The first scan arrives at once through scanReady; the second goes through a provider whose
// future stays pending until the test fulfils it.
void tst_JunkCleanerVM::rescanClearsTicksAndDropsStaleOnes()
{
    QPromise<QList<JunkCategory>> pending;
    JunkCleanerVM vm;
    const QList<JunkCategory> first = makeJunk(kJunk);
    scanReady(vm, first);
    // After a scan the first listed category, userCaches, is shown.
    QCOMPARE(vm.selectedCategoryID(), std::optional<QString>("userCaches"));
    tick(vm, {"a.cache", "x.log"});

    vm.setProvider([&] { return pending.future(); });
    vm.scan();
    // At once: no ticks, no shown category, the old list still in place.
    QVERIFY(vm.isScanning());
    QVERIFY(vm.selectedItemIDs().isEmpty());
    QVERIFY(!vm.selectedCategoryID());
    // The old list stays on screen while the new scan runs, even though its ticks and shown
    // category are already cleared.
    QCOMPARE(vm.categories().size(), first.size());
    // A tick on the old list while the scan runs names an item the new scan will not list.
    tick(vm, {"b.cache"});

    // Fulfilling the promise delivers the result asynchronously, so QTRY_VERIFY spins the event
    // loop until the view model has applied it.
    pending.start();
    pending.addResult(makeJunk({"userLogs/z.log:7"}));
    pending.finish();
    QTRY_VERIFY(!vm.isScanning());
    QCOMPARE(vm.categories().size(), 1);
    QCOMPARE(vm.selectedCategoryID(), std::optional<QString>("userLogs"));
    // The tick on b.cache made during the scan is dropped because the new list holds only z.log.
    QVERIFY(vm.selectedItemIDs().isEmpty());
    QCOMPARE(vm.totalSelectedBytes(), qint64(0));

    // A scan that finds nothing shows no category.
    scanReady(vm, {});
    QVERIFY(vm.categories().isEmpty());
    QVERIFY(!vm.selectedCategoryID());
}

void tst_JunkCleanerVM::overlappingScansApplyOnlyTheNewest_data()
{
    QTest::addColumn<bool>("olderFinishesFirst");
    QTest::newRow("older finishes first") << true;
    QTest::newRow("newer finishes first") << false;
}

// Two scans are started back to back; started counts provider calls, so the first scan gets
// older's future and the second gets newer's.
void tst_JunkCleanerVM::overlappingScansApplyOnlyTheNewest()
{
    QFETCH(bool, olderFinishesFirst);
    QPromise<QList<JunkCategory>> older, newer;
    int started = 0;
    JunkCleanerVM vm;
    vm.setProvider([&] { return (started++ == 0 ? older : newer).future(); });
    // Both promises are started before either scan, so each future reports as running until the
    // test finishes it.
    older.start();
    newer.start();
    vm.scan();
    vm.scan();

    // Finishes a scan and waits until its result has been handed out on the main thread.
    const auto finish = [&](QPromise<QList<JunkCategory>> &p, const QStringList &entries) {
        QFutureWatcher<QList<JunkCategory>> delivered;
        QSignalSpy done(&delivered, &QFutureWatcherBase::finished);
        delivered.setFuture(p.future());
        p.addResult(makeJunk(entries));
        p.finish();
        QVERIFY(done.wait());
        QCoreApplication::processEvents();
    };
    QSignalSpy categories(&vm, &JunkCleanerVM::categoriesChanged);
    if (olderFinishesFirst) {
        finish(older, {"userCaches/old.cache:1"});
        // A stale result must cause no categoriesChanged and must not end the scan, because only
        // the newest scan's result counts.
        QCOMPARE(categories.size(), 0);
        QVERIFY(vm.isScanning()); // the older result neither lists nor ends the scan
        finish(newer, {"userLogs/new.log:2"});
    } else {
        finish(newer, {"userLogs/new.log:2"});
        // The newest result ends the scan at once; the older one arriving later must then change
        // nothing.
        QVERIFY(!vm.isScanning());
        finish(older, {"userCaches/old.cache:1"});
    }
    QTRY_VERIFY(!vm.isScanning());
    QCoreApplication::processEvents();
    // Exactly one categoriesChanged in either order, coming from the newer scan, which lists only
    // new.log under userLogs.
    QCOMPARE(categories.size(), 1);
    QCOMPARE(vm.categories().size(), 1);
    QCOMPARE(vm.categories().first().items.first().name(), QString("new.log"));
    QCOMPARE(vm.selectedCategoryID(), std::optional<QString>("userLogs"));
}

// Each row scans junk, shows one category, ticks names and answers the question or cancels it,
// then checks the list, shown category, ticks, counts, files on disk and activity entry.
void tst_JunkCleanerVM::clean_data()
{
    QTest::addColumn<QStringList>("junk");
    QTest::addColumn<QString>("shown"); // the category shown before
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("left");   // the listed items after, "category/name"
    QTest::addColumn<QString>("shownAfter"); // empty: none
    QTest::addColumn<QStringList>("tickedAfter");
    QTest::addColumn<int>("notMoved");
    QTest::addColumn<QString>("detail"); // the activity entry; empty: none written
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("gone"); // no longer there, so no longer listed

    const QStringList all = {"userCaches/a.cache", "userCaches/b.cache", "userCaches/c.cache",
                             "userLogs/x.log",     "userLogs/y.log",     "trash/old.txt"};
    // With nothing ticked no question is asked, so confirm is never used and nothing changes.
    QTest::newRow("nothing ticked") << kJunk << "userCaches" << QStringList{} << true << all << "userCaches"
                                    << QStringList{} << 0 << "" << qint64(0) << 0;
    QTest::newRow("cancelled") << kJunk << "userCaches" << QStringList{"a.cache"} << false << all << "userCaches"
                               << QStringList{"a.cache"} << 0 << "" << qint64(0) << 0;
    // 600 is 100 + 200 + 300; once userCaches is empty it leaves the list and the next listed
    // category, userLogs, is shown.
    QTest::newRow("all of the shown category: the next one is shown")
        << kJunk << "userCaches" << QStringList{"a.cache", "b.cache", "c.cache"} << true
        << QStringList{"userLogs/x.log", "userLogs/y.log", "trash/old.txt"} << "userLogs" << QStringList{} << 0
        << "3 items across 1 categories" << qint64(600) << 0;
    QTest::newRow("one item; the shown category keeps the rest")
        << kJunk << "userCaches" << QStringList{"b.cache"} << true
        << QStringList{"userCaches/a.cache", "userCaches/c.cache", "userLogs/x.log", "userLogs/y.log", "trash/old.txt"}
        << "userCaches" << QStringList{} << 0 << "1 item across 1 categories" << qint64(200) << 0;
    // 120 is a.cache's 100 plus y.log's 20; the shown Trash category is unaffected and stays
    // shown.
    QTest::newRow("two categories") << kJunk << "trash" << QStringList{"a.cache", "y.log"} << true
                                    << QStringList{"userCaches/b.cache", "userCaches/c.cache", "userLogs/x.log",
                                                   "trash/old.txt"}
                                    << "trash" << QStringList{} << 0 << "2 items across 2 categories" << qint64(120)
                                    << 0;
    // Only what moved counts in the bytes; what failed stays listed and ticked.
    QTest::newRow("some failing") << QStringList{"userCaches/a.cache:100", "userCaches/kept.cache:9000",
                                                 "userLogs/x.log:10"}
                                  << "userCaches" << QStringList{"a.cache", "kept.cache"} << true
                                  << QStringList{"userCaches/kept.cache", "userLogs/x.log"} << "userCaches"
                                  << QStringList{"kept.cache"} << 1 << "1 item across 1 categories" << qint64(100) << 0;
    // Nothing moves, so no activity entry is written and both items stay listed and ticked.
    QTest::newRow("every move failing") << QStringList{"userCaches/kept1.cache:10", "userCaches/kept2.cache:20"}
                                        << "userCaches" << QStringList{"kept1.cache", "kept2.cache"} << true
                                        << QStringList{"userCaches/kept1.cache", "userCaches/kept2.cache"}
                                        << "userCaches" << QStringList{"kept1.cache", "kept2.cache"} << 2 << ""
                                        << qint64(0) << 0;
    // What another program moved first is no failure: it leaves the list and its tick, counts
    // nowhere, and nothing moves in its stead.
    QTest::newRow("some already gone") << QStringList{"userCaches/a.cache:100", "userCaches/gone.cache:9000",
                                                      "userLogs/x.log:10"}
                                       << "userCaches" << QStringList{"a.cache", "gone.cache"} << true
                                       << QStringList{"userLogs/x.log"} << "userLogs" << QStringList{} << 0
                                       << "1 item across 1 categories" << qint64(100) << 1;
    // Both gone items leave the list, emptying userCaches, so userLogs is shown; kept.log fails,
    // so no entry is written.
    QTest::newRow("every item already gone, one failing")
        << QStringList{"userCaches/gone1.cache:10", "userCaches/gone2.cache:20", "userLogs/kept.log:5"} << "userCaches"
        << QStringList{"gone1.cache", "gone2.cache", "kept.log"} << true << QStringList{"userLogs/kept.log"}
        << "userLogs" << QStringList{"kept.log"} << 1 << "" << qint64(0) << 2;
    // Both categories empty out and leave the list, so no category is shown.
    QTest::newRow("everything moved") << QStringList{"userCaches/a.cache:100", "userLogs/x.log:10"} << "userLogs"
                                      << QStringList{"a.cache", "x.log"} << true << QStringList{} << "" << QStringList{}
                                      << 0 << "2 items across 2 categories" << qint64(110) << 0;
}

void tst_JunkCleanerVM::clean()
{
    QFETCH(QStringList, junk);
    QFETCH(QString, shown);
    QFETCH(QStringList, ticked);
    QFETCH(bool, confirm);
    QFETCH(QStringList, left);
    QFETCH(QString, shownAfter);
    QFETCH(QStringList, tickedAfter);
    QFETCH(int, notMoved);
    QFETCH(int, gone);
    QFETCH(QString, detail);
    QFETCH(qint64, bytes);

    // The per-row checks read the real files: which names exist in the Trash folders and which
    // remain at their scanned paths.
    JunkCleanerVM vm;
    scanReady(vm, makeJunk(junk));
    // The Trash measured again once something moved is its own case (tst_JunkCleanerTrash): here
    // the listed Trash stays as scanned.
    PendingCalls<JunkCategory> trashMeasures;
    // Every Trash measurement is left pending and never completed, so the Trash category keeps its
    // scanned contents throughout the row.
    vm.setTrashProvider([&] { return trashMeasures.start(); });
    vm.setSelectedCategoryID(shown);
    tick(vm, ticked);
    // Paths are taken before cleaning, since items that move leave the list and their paths could
    // no longer be looked up.
    QHash<QString, QString> pathOf;
    for (const JunkCategory &c : vm.categories())
        for (const JunkItem &i : c.items)
            pathOf.insert(i.name(), i.path());

    AppPlatform::ScopedScriptedDialogs dialogs;
    // Answer 0 picks the first choice, which confirms; nullopt stands for the question being
    // dismissed, which the cancelled row expects to move nothing.
    dialogs->confirmationAnswers << (confirm ? std::optional<int>(0) : std::nullopt);
    QSignalSpy confirmShown(&vm, &JunkCleanerVM::showCleanConfirmChanged);
    vm.clean();
    QTRY_VERIFY(!vm.isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), ticked.isEmpty() ? 0 : 1);
    // Two notices when asked: one as showCleanConfirm turns true while the question is open, one
    // as it turns false afterwards.
    QCOMPARE(confirmShown.size(), ticked.isEmpty() ? 0 : 2); // raised while asking, lowered after
    QVERIFY(!vm.showCleanConfirm());

    QStringList listed;
    for (const JunkCategory &c : vm.categories()) {
        // A category left with no items must not stay listed; the category id is printed on
        // failure.
        QVERIFY2(!c.items.isEmpty(), qPrintable(c.id));
        for (const JunkItem &i : c.items)
            listed << c.id + u'/' + i.name();
    }
    QCOMPARE(listed, left);
    QCOMPARE(vm.selectedCategoryID().value_or(QString()), shownAfter);
    QCOMPARE(tickedNames(vm), tickedAfter);
    QCOMPARE(vm.selectedItemIDs().size(), tickedAfter.size());
    QCOMPARE(vm.notMovedCount(), notMoved);
    QCOMPARE(vm.goneCount(), gone);

    // What left the list is in the Trash with its record; what stayed is where it was.
    for (const QString &name : ticked) {
        // An item moved only if the question was confirmed, it is no longer ticked and it was not
        // already gone; gone items are missing from disk from the start.
        const bool moved = !tickedAfter.contains(name) && confirm && !name.contains(u"gone");
        const QString inTrash = Platform::homeTrashFilesFolder() + u'/' + name;
        QCOMPARE(QFileInfo::exists(inTrash), moved);
        QCOMPARE(QFileInfo::exists(Platform::homeTrashFolder() + "/info/" + name + ".trashinfo"), moved);
        // Gone items have nothing at their old path either way, so only the others are checked for
        // having stayed or left.
        if (!name.contains(u"gone"))
            QCOMPARE(QFileInfo::exists(pathOf.value(name)), !moved);
    }

    const QJsonArray log = activityLog();
    if (detail.isEmpty()) {
        QVERIFY(log.isEmpty());
        return;
    }
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value("kind").toString(), ActivityEntry::rawValue(ActivityEntry::Kind::clean));
    QCOMPARE(entry.value("title").toString(), QString("Junk files moved to Trash"));
    QCOMPARE(entry.value("detail").toString(), detail);
    QCOMPARE(entry.value("bytesAffected").toInteger(), bytes);
    // itemCount must match the number that starts detail, for example 3 from "3 items across 1
    // categories".
    QCOMPARE(entry.value("itemCount").toInteger(), qint64(detail.section(u' ', 0, 0).toInt()));
}

// The first clean is answered by nothing queued in the scripted dialogs; the second question
// counts 3 items and 600 bytes (300 + 100 + 200), so c.cache was still ticked and had not moved.
void tst_JunkCleanerVM::cleanAsksWithTheSelection()
{
    JunkCleanerVM vm;
    scanReady(vm, makeJunk(kJunk));
    AppPlatform::ScopedScriptedDialogs dialogs;
    tick(vm, {"c.cache"});
    vm.clean();
    QTRY_VERIFY(!vm.isMoving());
    tick(vm, {"a.cache", "b.cache"});
    vm.clean();
    QTRY_VERIFY(!vm.isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), 2);
    QCOMPARE(dialogs->confirmationRequests.at(0).title, QString("Move 1 item to Trash?"));
    QCOMPARE(dialogs->confirmationRequests.at(1).title, QString("Move 3 items to Trash?"));
    QCOMPARE(dialogs->confirmationRequests.at(1).message,
             "Selected junk (" + Platform::formatByteCount(600)
                 + ") will be moved to Trash. Nothing is permanently deleted \u2014 you can restore from Trash if "
                   "needed.");
    QCOMPARE(dialogs->confirmationRequests.at(1).choices, QStringList{"Move to Trash"});
}

// A ticked item whose folder became a link while the question was open, or that lies in a
// folder backed up (named through a link), stays listed and ticked and is counted as not moved;
// what the link leads to stays where it is.
// Three items holding one file through hard links (and a small file beside it): each is listed
// with all it holds, and each category shows all its items hold, while what is ticked, what moves
// and what is left count that file once, also where the items lie in different categories.
void tst_JunkCleanerVM::filesSharedByItemsCountOnce_data()
{
    // "folders": three cache folders; "files": the cache files themselves; "two categories": a
    // cache folder and two logs.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<qint64>>("totals"); // each category's, as listed
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<qint64>("selectedBytes");
    QTest::addColumn<qint64>("leftBytes"); // what is listed after the move, each file once
    const QList<qint64> one{1010};
    QTest::newRow("all three") << "folders" << one << QStringList{"com.a", "com.b", "com.c"} << qint64(1010)
                               << qint64(0);
    QTest::newRow("the two holding only the shared file")
        << "folders" << one << QStringList{"com.a", "com.b"} << qint64(1000) << qint64(1010);
    QTest::newRow("one of them") << "folders" << one << QStringList{"com.b"} << qint64(1000) << qint64(1010);
    QTest::newRow("files: all three") << "files" << one << QStringList{"a.bin", "b.bin", "c.bin"} << qint64(1010)
                                      << qint64(0);
    QTest::newRow("files: the two links of one")
        << "files" << one << QStringList{"a.bin", "b.bin"} << qint64(1000) << qint64(10);
    const QList<qint64> two{1010, 1000};
    QTest::newRow("two categories: everything")
        << "two categories" << two << QStringList{"com.a", "big.log", "small.log"} << qint64(1010) << qint64(0);
    QTest::newRow("two categories: both names of the file")
        << "two categories" << two << QStringList{"com.a", "big.log"} << qint64(1000) << qint64(10);
    QTest::newRow("two categories: the cache folder and the other log")
        << "two categories" << two << QStringList{"com.a", "small.log"} << qint64(1010) << qint64(1000);
}

// Builds real files under the home, hard-linking one 1000-byte file under several names beside a
// 10-byte file, and then runs the real scanner on them.
void tst_JunkCleanerVM::filesSharedByItemsCountOnce()
{
    QFETCH(QString, fixture);
    QFETCH(QList<qint64>, totals);
    QFETCH(QStringList, ticked);
    QFETCH(qint64, selectedBytes);
    QFETCH(qint64, leftBytes);
    const QString caches = "Library/Caches/";
    // In "files", a.bin and b.bin are one 1000-byte file and c.bin holds 10, so all three tick to
    // 1010 and ticking a.bin and b.bin leaves c.bin's 10.
    if (fixture == "files")
        QVERIFY(FixtureTree::build(m_home.path(), {caches + "a.bin:1000", caches + "b.bin=>" + caches + "a.bin",
                                                   caches + "c.bin:10"}));
    else if (fixture == "folders")
        QVERIFY(FixtureTree::build(m_home.path(),
                                   {caches + "com.a/big:1000", caches + "com.b/big=>" + caches + "com.a/big",
                                    caches + "com.c/big=>" + caches + "com.a/big", caches + "com.c/small:10"}));
    else
        QVERIFY(FixtureTree::build(m_home.path(),
                                   {caches + "com.a/big:1000", "Library/Logs/big.log=>" + caches + "com.a/big",
                                    "Library/Logs/small.log:10"}));
    JunkCleanerVM vm;
    scanReady(vm, JunkScanner::scanSync());
    QList<qint64> listed;
    qsizetype items = 0;
    for (const JunkCategory &category : vm.categories()) {
        listed << category.totalBytes();
        items += category.items.size();
    }
    // Category totals do not count shared files once across categories: the shared file appears in
    // both, giving 1010 and 1000 in the order the scanner lists them.
    QCOMPARE(listed, totals);
    QCOMPARE(items, 3);
    tick(vm, ticked);
    QCOMPARE(vm.totalSelectedBytes(), selectedBytes);

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers << std::optional<int>(0);
    vm.clean();
    QTRY_VERIFY(!vm.isMoving());
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    // The question, the activity entry and the selected total must all agree on the same byte
    // count.
    QVERIFY(dialogs->confirmationRequests.first().message.contains(Platform::formatByteCount(selectedBytes)));
    QCOMPARE(activityLog().first().toObject().value("bytesAffected").toInteger(), selectedBytes);
    // The total of what remains is taken over all categories together, so the shared file still
    // listed under two names counts once.
    QCOMPARE(JunkScanner::totalBytes(vm.categories()), leftBytes);
}

// Each row either turns a folder into a link while the question is open, or marks a folder as
// backed up using a path that only reaches it through a link.
void tst_JunkCleanerVM::cleanLeavesWhatMustStay_data()
{
    QTest::addColumn<QString>("whileAsked"); // "a->b": the folder a becomes a link to b
    QTest::addColumn<QString>("backedUp");   // relative to the home folder; empty: none
    QTest::addColumn<QString>("reason");     // a part of it

    QTest::newRow("its folder became a link") << "Library/userCaches->Documents"
                                              << ""
                                              << "symbolic link";
    QTest::newRow("the Library became a link") << "Library->Decoy"
                                               << ""
                                               << "symbolic link";
    QTest::newRow("in a folder backed up, named through a link") << ""
                                                                 << "CachesLink"
                                                                 << "backed up";
}

void tst_JunkCleanerVM::cleanLeavesWhatMustStay()
{
    QFETCH(QString, whileAsked);
    QFETCH(QString, backedUp);
    QFETCH(QString, reason);
    // The decoy files sit where each link would lead, so any move that follows a link would take
    // them away.
    for (const char *decoy : {"Documents/a.cache", "Decoy/userCaches/a.cache"})
        QVERIFY(TestFiles::write(m_home.filePath(decoy), "precious"));
    const QString swapped = m_home.filePath(whileAsked.section("->", 0, 0));
    JunkCleanerVM vm;
    scanReady(vm, makeJunk({"userCaches/a.cache:100"}));
    // CachesLink names the scanned cache folder through a link; the backed-up row reports that
    // link path as kept.
    QVERIFY(QFile::link(m_home.filePath("Library/userCaches"), m_home.filePath("CachesLink")));
    // Removes the links and the folders the rows created, so later rows start from the same home.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(m_home.filePath("CachesLink"));
        if (!whileAsked.isEmpty())
            QFile::remove(swapped);
        for (const char *folder : {"Documents", "Decoy", "Library.listed"})
            QDir(m_home.filePath(folder)).removeRecursively();
    });
    // Only the backed-up row reports a kept folder, and only by its linked name, never by the real
    // path the item lies under.
    vm.setKeptFolders([&] {
        return TrashAction::Kept{backedUp.isEmpty() ? QStringList() : QStringList{m_home.filePath(backedUp)}, {}};
    });
    tick(vm, {"a.cache"});

    // The provider swaps the named folder for a link while the question is open; with an empty
    // path nothing is swapped.
    auto provider = ChangingWhileAsked::swappingForLink(whileAsked.isEmpty() ? QString() : swapped,
                                                        m_home.filePath(whileAsked.section("->", 1)), 0);
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    // Declared after cleanUp, so it runs first when the test returns and the earlier dialog
    // provider is back in place before the files are removed.
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    vm.clean();
    QTRY_VERIFY(!vm.isMoving());

    // The decoys must keep their contents and a.cache must not reach the Trash; the item stays
    // ticked with a single reason containing the expected words.
    for (const char *decoy : {"Documents/a.cache", "Decoy/userCaches/a.cache"})
        QCOMPARE(TestFiles::read(m_home.filePath(decoy)), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(Platform::homeTrashFilesFolder() + "/a.cache"));
    QCOMPARE(vm.notMovedCount(), 1);
    QCOMPARE(vm.notMovedReasons().size(), 1);
    QVERIFY2(vm.notMovedReasons().first().contains(reason), qPrintable(vm.notMovedReasons().first()));
    QCOMPARE(tickedNames(vm), QStringList{"a.cache"});
    // Nothing moved, so no activity entry may be written.
    QVERIFY(activityLog().isEmpty());
}

QTEST_MAIN(tst_JunkCleanerVM)
#include "tst_JunkCleanerVM.moc"
