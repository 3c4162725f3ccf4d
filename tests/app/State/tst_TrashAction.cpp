/*
 * Tests the move-to-trash action from question to log. Each case builds a request whose choices
 * list real files made under a test home folder. It installs a scripted dialog provider that
 * answers the question and can change the file system while the question is open. It then runs the
 * action to its end and checks the moved, not moved, gone and not tried lists against the files on
 * disk and against the activity log read back from disk. File-system call hooks let a case change
 * config.json between moves, showing that which folders must stay is checked again at each move.
 */
#include "../ChangingWhileAsked.h"
#include "../ViewTesting.h"
#include "Components/DialogProvider.h"
#include "Platform/Folders/Trash.h"
#include "ScopedFileSystemCalls.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "State/TrashAction.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

// Items of a case: "name:bytes" for a file made in the home folder, followed by ":gone" for one
// that is listed but no longer there, ":refused" for one listed in a folder that has become a
// link since, and ":lead" for one the items after it depend on.
using ItemRows = QStringList;

// The cases share one test home folder. The private helpers turn item rows into files and items,
// run a request as a screen would, and read the written log back.
class tst_TrashAction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void movesConfirmedItemsAndRecordsWhatMoved_data();
    void movesConfirmedItemsAndRecordsWhatMoved();
    void decidesAtTheMoveNotAtTheQuestion_data();
    void decidesAtTheMoveNotAtTheQuestion();
    void dependentsOfAFolderFoundAsLink_data();
    void dependentsOfAFolderFoundAsLink();
    void keptFoldersAreAskedAtEachMove_data();
    void keptFoldersAreAskedAtEachMove();
    void nothingMoreMovesOnceTheConfigurationIsGone_data();
    void nothingMoreMovesOnceTheConfigurationIsGone();

private:
    QList<TrashAction::Item> makeItems(const ItemRows &entries);
    // Asks and moves as a screen does, and gives what came back once the moves have ended (an
    // empty result when the user cancelled).
    static TrashAction::Result ranToTheEnd(const TrashAction::Request &request);
    QJsonArray activityLog() const;

    TestHome m_home; // before the first use of the shared activity store
};

// Runs before each case. Removing the log file and the whole home trash folder means each case's
// log counts and trash checks see only what that case did.
void tst_TrashAction::init()
{
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
}

// Builds one item per row. Fields split on ':', field 0 is the name and key, and field 1 is the
// byte count. Other fields are only tested for being present, so their order after the size does
// not matter.
QList<TrashAction::Item> tst_TrashAction::makeItems(const ItemRows &entries)
{
    QList<TrashAction::Item> items;
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(u':');
        const bool refused = fields.contains("refused");
        // A refused item is listed under Work/Linked, so a link stands on its way to the file at
        // the move.
        const QString path = m_home.filePath((refused ? "Work/Linked/" : "Work/") + fields.at(0));
        const qint64 bytes = fields.at(1).toLongLong();
        if (refused) {
            // The file really lies in Elsewhere; for example, "kept.log:5000:refused" writes 5000
            // 'x' bytes to Elsewhere/kept.log and lists it as Work/Linked/kept.log.
            TestFiles::write(m_home.filePath("Elsewhere/" + fields.at(0)), QByteArray(bytes, 'x'));
            QFile::link(m_home.filePath("Elsewhere"), m_home.filePath("Work/Linked"));
        } else if (!fields.contains("gone")) {
            TestFiles::write(path, QByteArray(bytes, 'x'));
        }
        // Every item is listed as lying inside Work. The lead flag comes from a ":lead" field.
        items.append({path, bytes, fields.at(0), fields.contains("lead"), m_home.filePath("Work")});
    }
    return items;
}

// The future is read only when it is valid and ViewTesting::endHeard reports its end. Otherwise a
// default-constructed Result is returned, and callers compare it against empty lists.
TrashAction::Result tst_TrashAction::ranToTheEnd(const TrashAction::Request &request)
{
    const QFuture<TrashAction::Result> moves = TrashAction::run(request);
    if (!moves.isValid() || !ViewTesting::endHeard(moves))
        return {};
    return moves.result();
}

// Reads back the log the action wrote on disk, as a JSON array with one object per entry.
QJsonArray tst_TrashAction::activityLog() const
{
    return ViewTesting::activityLog();
}

// A row names the items of up to two choices and the answer given. It then lists, by key, what
// must end in each of the result's four lists. loggedBytes is the sum of the moved items' sizes,
// or -1 when no log entry may be written.
void tst_TrashAction::movesConfirmedItemsAndRecordsWhatMoved_data()
{
    QTest::addColumn<ItemRows>("first");            // the items of the first choice
    QTest::addColumn<ItemRows>("second");           // of a second choice; empty for none
    QTest::addColumn<std::optional<int>>("answer"); // the choice taken; none for "Cancel"
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("notMoved");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("notTried");
    QTest::addColumn<qint64>("loggedBytes"); // -1: no entry in the log

    // Both files move, so the logged bytes are 100 + 20 = 120.
    QTest::newRow("all moved") << ItemRows{"a.log:100", "b.log:20"} << ItemRows{} << std::optional<int>(0)
                               << QStringList{"a.log", "b.log"} << QStringList{} << QStringList{} << QStringList{}
                               << qint64(120);
    // kept.log's 5000 bytes are not counted: only a.log and c.log moved, so 100 + 3 = 103.
    QTest::newRow("some moved: one could not be")
        << ItemRows{"a.log:100", "kept.log:5000:refused", "c.log:3"} << ItemRows{} << std::optional<int>(0)
        << QStringList{"a.log", "c.log"} << QStringList{"kept.log"} << QStringList{} << QStringList{} << qint64(103);
    QTest::newRow("some moved: one was gone")
        << ItemRows{"a.log:100", "gone.log:5000:gone", "c.log:3"} << ItemRows{} << std::optional<int>(0)
        << QStringList{"a.log", "c.log"} << QStringList{} << QStringList{"gone.log"} << QStringList{} << qint64(103);
    // Nothing moved, so no log entry is written and the note callback is never called.
    QTest::newRow("none moved") << ItemRows{"kept.log:5000:refused"} << ItemRows{} << std::optional<int>(0)
                                << QStringList{} << QStringList{"kept.log"} << QStringList{} << QStringList{}
                                << qint64(-1);
    QTest::newRow("none moved: all were gone")
        << ItemRows{"gone.log:5000:gone", "gone2.log:1:gone"} << ItemRows{} << std::optional<int>(0) << QStringList{}
        << QStringList{} << QStringList{"gone.log", "gone2.log"} << QStringList{} << qint64(-1);
    // The empty answer stands for Cancel. Nothing moves and every result list stays empty.
    QTest::newRow("cancelled") << ItemRows{"a.log:100"} << ItemRows{} << std::optional<int>() << QStringList{}
                               << QStringList{} << QStringList{} << QStringList{} << qint64(-1);
    // Answer 1 takes "Move Only This", so only Only.app moves and the first choice's files stay.
    // Its size is 0, so an entry with 0 bytes is still written: only -1 means no entry.
    QTest::newRow("second of two choices")
        << ItemRows{"App.app:0", "leftover.plist:40"} << ItemRows{"Only.app:0"} << std::optional<int>(1)
        << QStringList{"Only.app"} << QStringList{} << QStringList{} << QStringList{} << qint64(0);
    // The lead item stays in place, so the items after it are not tried at all and remain on disk.
    QTest::newRow("the lead item did not move: nothing after it is tried")
        << ItemRows{"kept.app:0:refused:lead", "a.plist:40", "b.plist:2"} << ItemRows{} << std::optional<int>(0)
        << QStringList{} << QStringList{"kept.app"} << QStringList{} << QStringList{"a.plist", "b.plist"} << qint64(-1);
    QTest::newRow("the lead item was gone: nothing after it is tried")
        << ItemRows{"gone.app:0:gone:lead", "a.plist:40", "b.plist:2"} << ItemRows{} << std::optional<int>(0)
        << QStringList{} << QStringList{} << QStringList{"gone.app"} << QStringList{"a.plist", "b.plist"} << qint64(-1);
    // Once the lead item has moved, a refusal and a gone item after it are only recorded. b.plist
    // still moves, and App.app counts 0 bytes, so 2 is logged.
    QTest::newRow("the lead item moved: a failure after it does not stop the rest")
        << ItemRows{"App.app:0:lead", "kept.plist:40:refused", "gone.plist:9:gone", "b.plist:2"} << ItemRows{}
        << std::optional<int>(0) << QStringList{"App.app", "b.plist"} << QStringList{"kept.plist"}
        << QStringList{"gone.plist"} << QStringList{} << qint64(2);
}

// Runs one row: asks once, moves what the chosen answer names, then checks the disk and the log
// entry.
void tst_TrashAction::movesConfirmedItemsAndRecordsWhatMoved()
{
    QFETCH(ItemRows, first);
    QFETCH(ItemRows, second);
    QFETCH(std::optional<int>, answer);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, notMoved);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, notTried);
    QFETCH(qint64, loggedBytes);

    TrashAction::Request request;
    request.title = "Move to Trash?";
    request.message = "Nothing is permanently deleted.";
    request.choices.append({"Move to Trash", makeItems(first)});
    if (!second.isEmpty())
        request.choices.append({"Move Only This", makeItems(second)});
    request.kind = ActivityEntry::Kind::clean;
    // Counts the note callback's calls; the checks below expect exactly one call when an entry is
    // written and none otherwise.
    int noted = 0;
    request.note = [&](const TrashAction::Result &result) {
        ++noted;
        return TrashAction::Note{"Junk files moved to Trash", QString::number(result.moved.size()) + " moved"};
    };

    // The scripted dialogs give the row's answer to the one confirmation; an empty optional is
    // taken as Cancel.
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(answer);
    const TrashAction::Result result = ranToTheEnd(request);

    // The user was asked, with every choice offered.
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    QCOMPARE(dialogs->confirmationRequests.first().title, request.title);
    QCOMPARE(dialogs->confirmationRequests.first().choices.size(), request.choices.size());
    // The result records whether the user confirmed and which choice index was taken.
    QCOMPARE(result.confirmed(), answer.has_value());
    QCOMPARE(result.choice, answer);

    QStringList movedKeys, notMovedKeys;
    for (const TrashAction::Item &item : result.moved) {
        movedKeys << item.key;
        // A moved item has left its path and sits in the home trash files folder under its key,
        // which makeItems made equal to the file name.
        QVERIFY2(!QFileInfo::exists(item.path), qPrintable(item.path));
        QVERIFY(QFileInfo::exists(Platform::homeTrashFilesFolder() + "/" + item.key));
    }
    for (const TrashAction::Failure &failure : result.notMoved) {
        notMovedKeys << failure.item.key;
        // Every item that could not move carries a non-empty reason.
        QVERIFY2(!failure.reason.isEmpty(), qPrintable(failure.item.key));
    }
    QCOMPARE(movedKeys, moved);
    QCOMPARE(notMovedKeys, notMoved);
    QStringList goneKeys;
    for (const TrashAction::Item &item : result.gone)
        goneKeys << item.key;
    QCOMPARE(goneKeys, gone);
    QStringList notTriedKeys;
    for (const TrashAction::Item &item : result.notTried) {
        notTriedKeys << item.key;
        // Items not tried must still be on disk.
        QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));
    }
    QCOMPARE(notTriedKeys, notTried);
    // Whatever was not chosen stays where it is.
    for (const TrashAction::Choice &choice : request.choices)
        for (const TrashAction::Item &item : choice.items)
            if (!moved.contains(item.key) && !item.key.startsWith("gone"))
                QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));

    // One entry, for what moved only, read back from the log on disk.
    const QJsonArray log = activityLog();
    // The recording future is valid only when an entry is expected. When it is valid, its result
    // must report the entry as written.
    QCOMPARE(result.recording.isValid(), loggedBytes >= 0);
    QVERIFY(!result.recording.isValid() || result.recording.result().written);
    QCOMPARE(noted, loggedBytes >= 0 ? 1 : 0);
    // With no entry expected, the log on disk must be empty and the entry checks are skipped.
    if (loggedBytes < 0) {
        QVERIFY(log.isEmpty());
        return;
    }
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    // The entry's kind comes from request.kind, its title and detail from the note callback, and
    // its counts from the moved items only.
    QCOMPARE(entry.value("kind").toString(), ActivityEntry::rawValue(ActivityEntry::Kind::clean));
    QCOMPARE(entry.value("title").toString(), QString("Junk files moved to Trash"));
    QCOMPARE(entry.value("detail").toString(), QString::number(moved.size()) + " moved");
    QCOMPARE(entry.value("bytesAffected").toInteger(), loggedBytes);
    QCOMPARE(entry.value("itemCount").toInteger(), qint64(moved.size()));
}

// What may move is decided at the move: a folder on the way swapped for a link while the
// question was open ("a->b": the folder a becomes a link to b), a folder that is backed up or
// the destination however the screen spells it. Paths are relative to the home folder; the
// fixture holds Work/Caches/Projects, Work/Keep, Work/Keep2 and Work/Holder/Backups, a link
// KeepLink to Work/Keep, and decoys Documents/Projects and Decoy/Caches/Projects.
void tst_TrashAction::decidesAtTheMoveNotAtTheQuestion_data()
{
    // The paths below are relative to the home folder; "within" empty means the item is listed as
    // lying inside the home folder itself.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("within");      // where it was listed
    QTest::addColumn<QString>("whileAsked");  // a swap; empty: nothing happens
    QTest::addColumn<QString>("backedUp");    // empty: none
    QTest::addColumn<QString>("destination"); // empty: none
    QTest::addColumn<QString>("refusal");     // a part of the reason; empty: it moves

    QTest::newRow("nothing changed") << "Work/Caches/Projects"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
    // While the question is open, Work/Caches becomes a link to Documents, so the listed path
    // would reach the decoy Documents/Projects.
    QTest::newRow("its folder became a link") << "Work/Caches/Projects"
                                              << ""
                                              << "Work/Caches->Documents"
                                              << ""
                                              << ""
                                              << "symbolic link";
    // The swap is two levels up: Work becomes a link to Decoy, so the path would reach
    // Decoy/Caches/Projects.
    QTest::newRow("a folder higher up became a link") << "Work/Caches/Projects"
                                                      << ""
                                                      << "Work->Decoy"
                                                      << ""
                                                      << ""
                                                      << "symbolic link";
    // The backed-up folder is named through the link KeepLink, yet Work/Keep is still refused as
    // backed up.
    QTest::newRow("backed up, named through a link") << "Work/Keep"
                                                     << ""
                                                     << ""
                                                     << "KeepLink"
                                                     << ""
                                                     << "backed up";
    // Work/Keep2 shares the prefix "Work/Keep" with the backed-up folder, but it is a different
    // folder, so it moves.
    QTest::newRow("a sibling whose name starts alike") << "Work/Keep2"
                                                       << ""
                                                       << ""
                                                       << "KeepLink"
                                                       << ""
                                                       << "";
    // The destination is spelt with a trailing slash and lies inside Work/Holder, so Work/Holder
    // is refused.
    QTest::newRow("holding the destination") << "Work/Holder"
                                             << ""
                                             << ""
                                             << ""
                                             << "Work/Holder/Backups/"
                                             << "holds the backup destination";
    // "Work/.." names the home folder itself, which does not lie inside Work.
    QTest::newRow("the home folder") << "Work/.."
                                     << "Work"
                                     << ""
                                     << ""
                                     << ""
                                     << "does not lie inside";
    // The item exists but lies outside Work, the folder it was listed in.
    QTest::newRow("outside where it was listed") << "Documents/Projects"
                                                 << "Work"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "does not lie inside";
}

void tst_TrashAction::decidesAtTheMoveNotAtTheQuestion()
{
    QFETCH(QString, item);
    QFETCH(QString, within);
    QFETCH(QString, whileAsked);
    QFETCH(QString, backedUp);
    QFETCH(QString, destination);
    QFETCH(QString, refusal);
    // Every case writes the same fixture, so each row differs only in its columns.
    for (const char *file :
         {"Work/Caches/Projects/build.o", "Work/Keep/save.dat", "Work/Keep2/x", "Work/Holder/Backups/run/x",
          "Documents/Projects/plan.txt", "Decoy/Caches/Projects/plan.txt"})
        QVERIFY(TestFiles::write(m_home.filePath(file), "x"));
    QVERIFY(QFile::link(m_home.filePath("Work/Keep"), m_home.filePath("KeepLink")));
    // The part before "->" is the folder to swap. When there is no swap this path is computed but
    // not used.
    const QString swapped = m_home.filePath(whileAsked.section("->", 0, 0));
    // The cleanup undoes the swap: it removes the link and renames the folder back from swapped +
    // ".listed" before deleting the trees.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(m_home.filePath("KeepLink"));
        if (!whileAsked.isEmpty()) {
            QFile::remove(swapped);
            QFile::rename(swapped + ".listed", swapped);
        }
        for (const char *folder : {"Work", "Documents", "Decoy"})
            QDir(m_home.filePath(folder)).removeRecursively();
    });

    TrashAction::Request request;
    request.title = "Move to Trash?";
    // The item is listed with 10 bytes, key "item" and no lead flag.
    const TrashAction::Item listed{m_home.filePath(item), 10, "item", false,
                                   within.isEmpty() ? m_home.path() : m_home.filePath(within)};
    request.choices.append({"Move to Trash", {listed}});
    TrashAction::Kept kept;
    if (!backedUp.isEmpty())
        kept.backedUp = {m_home.filePath(backedUp)};
    if (!destination.isEmpty())
        kept.destination = m_home.filePath(destination);
    // The Kept set is captured by value, so every move in this test sees the same backed-up
    // folders and destination.
    request.kept = [kept] { return kept; };
    request.note = [](const TrashAction::Result &) { return TrashAction::Note{"Moved", "1 item"}; };

    // With an empty path the provider swaps nothing; otherwise it puts a link to the part after
    // "->" in the swapped folder's place.
    auto provider = ChangingWhileAsked::swappingForLink(whileAsked.isEmpty() ? QString() : swapped,
                                                        m_home.filePath(whileAsked.section("->", 1)), 0);
    // install hands back the provider it replaces, and the guard puts that provider back when the
    // case ends, even after a failed check.
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    const TrashAction::Result result = ranToTheEnd(request);

    // The decoys must survive in every row, whether or not the item was refused.
    for (const char *precious : {"Documents/Projects/plan.txt", "Decoy/Caches/Projects/plan.txt"})
        QVERIFY2(QFileInfo::exists(m_home.filePath(precious)), precious);
    if (refusal.isEmpty()) {
        QCOMPARE(result.moved.size(), 1);
        QVERIFY(result.notMoved.isEmpty());
        QCOMPARE(activityLog().size(), 1);
        return;
    }
    // A refusal leaves nothing in the trash files folder (which may not even exist) and writes no
    // log entry.
    QVERIFY(result.moved.isEmpty());
    QCOMPARE(result.notMoved.size(), 1);
    QVERIFY2(result.notMoved.first().reason.contains(refusal), qPrintable(result.notMoved.first().reason));
    QVERIFY(!QFileInfo::exists(Platform::homeTrashFilesFolder()) || QDir(Platform::homeTrashFilesFolder()).isEmpty());
    QVERIFY(activityLog().isEmpty());
}

// Items that depend on a folder (an application and its leftovers) go only with that folder:
// when a link stands in its place at the move, the link goes as what it is, and they stay.
void tst_TrashAction::dependentsOfAFolderFoundAsLink_data()
{
    // listedAsFolder is the item's own flag; swapped says whether Work/App.app becomes a link
    // while the question is open.
    QTest::addColumn<bool>("listedAsFolder");
    QTest::addColumn<bool>("swapped"); // the folder became a link while the question was open
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("notTried");
    QTest::newRow("the folder as listed")
        << true << false << QStringList{"App.app", "a.plist", "b.plist"} << QStringList{};
    // The link is moved as what it is, and the plists that depend on App.app are left untried.
    QTest::newRow("the folder swapped for a link")
        << true << true << QStringList{"App.app"} << QStringList{"a.plist", "b.plist"};
    // An item not listed as a folder carries no such rule, so its dependents move even though it
    // was swapped.
    QTest::newRow("an item not listed as a folder")
        << false << true << QStringList{"App.app", "a.plist", "b.plist"} << QStringList{};
}

void tst_TrashAction::dependentsOfAFolderFoundAsLink()
{
    QFETCH(bool, listedAsFolder);
    QFETCH(bool, swapped);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, notTried);
    const QString folder = m_home.filePath("Work/App.app");
    QVERIFY(TestFiles::write(folder + "/Contents/Info.plist", "x"));
    // A second App.app under Elsewhere is the swap's target. Its content must survive when the
    // link to it is moved.
    QVERIFY(TestFiles::write(m_home.filePath("Elsewhere/App.app/Contents/Info.plist"), "kept"));
    const auto cleanUp = qScopeGuard([&] {
        for (const char *f : {"Work", "Elsewhere"})
            QDir(m_home.filePath(f)).removeRecursively();
    });
    TrashAction::Request request;
    request.title = "Remove?";
    QList<TrashAction::Item> items = makeItems({"a.plist:4", "b.plist:2"});
    // A lead item of 0 bytes with no "within" folder; the row's listedAsFolder flag is passed as
    // its last field.
    TrashAction::Item lead{folder, 0, "App.app", true, QString(), -1, listedAsFolder};
    // Prepending makes App.app the lead of the two plists after it.
    items.prepend(lead);
    request.choices.append({"Move", items});
    request.note = [](const TrashAction::Result &) { return TrashAction::Note{"Removed", "App"}; };

    auto provider =
        ChangingWhileAsked::swappingForLink(swapped ? folder : QString(), m_home.filePath("Elsewhere/App.app"), 0);
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    const TrashAction::Result result = ranToTheEnd(request);

    QStringList movedKeys, notTriedKeys;
    for (const TrashAction::Item &item : result.moved)
        movedKeys << item.key;
    for (const TrashAction::Item &item : result.notTried) {
        notTriedKeys << item.key;
        QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));
    }
    QCOMPARE(movedKeys, moved);
    QCOMPARE(notTriedKeys, notTried);
    QVERIFY(result.notMoved.isEmpty());
    QCOMPARE(TestFiles::read(m_home.filePath("Elsewhere/App.app/Contents/Info.plist")), QByteArray("kept"));
    // Every row moves at least App.app, so an entry exists, and it counts the moved items only.
    QCOMPARE(activityLog().first().toObject().value("itemCount").toInteger(), qint64(moved.size()));
}

// Which folders must stay is learnt at each move, once the user has answered: the folder Work
// holding both items becomes kept (or stops being kept) at the moment the row names — what the
// screen holds as it is once the user has answered, config.json as it is at each move.
void tst_TrashAction::keptFoldersAreAskedAtEachMove_data()
{
    // keptFrom names when Work starts being kept; keptUntilAsked drops it again once the user
    // answers.
    QTest::addColumn<QString>("keptFrom");    // "the start", "while asked", "the second move" or "never"
    QTest::addColumn<bool>("keptUntilAsked"); // kept from the start, and no longer once answered
    QTest::addColumn<QStringList>("moved");

    QTest::newRow("kept all along") << "the start" << false << QStringList{};
    QTest::newRow("kept while asked") << "while asked" << false << QStringList{};
    // config.json gains Work as a backed-up source during the first move, so "one" moves and "two"
    // is refused.
    QTest::newRow("kept from the second move on") << "the second move" << false << QStringList{"one"};
    QTest::newRow("never kept") << "never" << false << QStringList{"one", "two"};
    // Work is kept from the start, but no longer once the user has answered, so both items move:
    // the question's own moment does not decide.
    QTest::newRow("no longer kept once answered") << "the start" << true << QStringList{"one", "two"};
}

void tst_TrashAction::keptFoldersAreAskedAtEachMove()
{
    QFETCH(QString, keptFrom);
    QFETCH(bool, keptUntilAsked);
    QFETCH(QStringList, moved);
    const auto cleanUp = qScopeGuard([&] { QDir(m_home.filePath("Work")).removeRecursively(); });
    TrashAction::Request request;
    request.title = "Move to Trash?";
    request.choices.append({"Move to Trash", makeItems({"one:10", "two:20"})});
    request.note = [](const TrashAction::Result &) { return TrashAction::Note{"Moved", "items"}; };
    // This flag is captured by reference, so what whileAsked changes is seen by each later call of
    // request.kept.
    bool kept = keptFrom == "the start";
    request.kept = [&] { return kept ? TrashAction::Kept{{m_home.filePath("Work")}, {}} : TrashAction::Kept(); };
    // The other program backs Work up while the first item moves.
    const auto cleanConfig = qScopeGuard([] { QFile::remove(BackupConfigStore::shared().configPath()); });
    int moves = 0;
    Platform::FileSystemCalls calls;
    // The hook fires at each move. Because of the short-circuit, moves is counted only in the "the
    // second move" row, and only its first call saves a configuration with Work as an enabled
    // custom source.
    calls.trashChosen = [&] {
        if (keptFrom != "the second move" || ++moves != 1)
            return;
        AppConfiguration configuration;
        configuration.customSources = {
            BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(m_home.filePath("Work")), true)};
        BackupConfigStore::shared().save(configuration);
    };
    const ScopedFileSystemCalls watched(calls);

    auto provider = std::make_unique<ChangingWhileAsked>();
    provider->confirmationAnswers.append(0);
    // Runs while the question is open, after the request was made but before any move.
    provider->whileAsked = [&] {
        if (keptFrom == "while asked")
            kept = true;
        if (keptUntilAsked)
            kept = false;
    };
    auto previous = AppPlatform::DialogProvider::install(std::move(provider));
    const auto restore = qScopeGuard([&] { AppPlatform::DialogProvider::install(std::move(previous)); });
    const TrashAction::Result result = ranToTheEnd(request);

    QStringList movedKeys;
    for (const TrashAction::Item &item : result.moved)
        movedKeys << item.key;
    QCOMPARE(movedKeys, moved);
    // Every item that did not move is a failure, and each failure must give the backed-up reason.
    QCOMPARE(result.notMoved.size(), 2 - moved.size());
    for (const TrashAction::Failure &failure : result.notMoved)
        QVERIFY2(failure.reason.contains("lies inside a folder that is backed up"), qPrintable(failure.reason));
    // A log entry is written only when at least one item moved.
    QCOMPARE(activityLog().size(), moved.isEmpty() ? 0 : 1);
}

// config.json, there when the question was asked, is moved away during the first move: nothing
// more moves. Each item left stays for that reason, told as such, unless it depends on one that
// stayed: it is then not tried.
void tst_TrashAction::nothingMoreMovesOnceTheConfigurationIsGone_data()
{
    QTest::addColumn<ItemRows>("items");
    QTest::addColumn<QStringList>("notMoved");
    QTest::addColumn<QStringList>("notTried");
    // "one" moves, then config.json is gone, so "two" and "three" both stay with the
    // unknown-configuration reason.
    QTest::newRow("items of their own") << ItemRows{"one:10", "two:20", "three:30"} << QStringList{"two", "three"}
                                        << QStringList{};
    // "two" is a lead and stays, so "three", which depends on it, is not tried and is not listed
    // as not moved.
    QTest::newRow("a lead item left") << ItemRows{"one:10", "two:20:lead", "three:30"} << QStringList{"two"}
                                      << QStringList{"three"};
}

void tst_TrashAction::nothingMoreMovesOnceTheConfigurationIsGone()
{
    QFETCH(ItemRows, items);
    QFETCH(QStringList, notMoved);
    QFETCH(QStringList, notTried);
    const QString config = BackupConfigStore::shared().configPath();
    // Saving a default configuration makes config.json exist when the work begins, which the
    // reason text relies on.
    QVERIFY(BackupConfigStore::shared().save(AppConfiguration()));
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(config + ".away");
        QDir(m_home.filePath("Work")).removeRecursively();
    });
    TrashAction::Request request;
    request.title = "Move to Trash?";
    request.choices.append({"Move to Trash", makeItems(items)});
    request.note = [](const TrashAction::Result &) { return TrashAction::Note{"Moved", "items"}; };
    // Once the file has been read for the first move.
    int moves = 0;
    Platform::FileSystemCalls calls;
    // The rename happens at the first move, after the file has been read for it, so only the first
    // item moves.
    calls.trashChosen = [&] {
        if (++moves == 1)
            QFile::rename(config, config + ".away");
    };
    const ScopedFileSystemCalls watched(calls);
    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers = {0};
    const TrashAction::Result result = ranToTheEnd(request);

    QCOMPARE(result.moved.size(), 1);
    QCOMPARE(result.moved.first().key, "one");
    // The expected text names the missing path and says the file was there when the work began.
    const QString why = "the configuration cannot be read, so which folders are backed up is not known: \"" + config
                        + "\" is no longer there, though it was when the work began.";
    QCOMPARE(result.keptUnknown, why);
    QStringList notMovedKeys;
    for (const TrashAction::Failure &failure : result.notMoved) {
        notMovedKeys << failure.item.key;
        QCOMPARE(failure.kind, TrashAction::Failure::Kind::keptUnknown);
        // Each reason is built by Platform::cannotMoveText from the item's path and the same why
        // text, and the item stays on disk.
        QCOMPARE(failure.reason, Platform::cannotMoveText(failure.item.path, why));
        QVERIFY(QFileInfo::exists(failure.item.path));
    }
    QCOMPARE(notMovedKeys, notMoved);
    QStringList notTriedKeys;
    for (const TrashAction::Item &item : result.notTried)
        notTriedKeys << item.key;
    QCOMPARE(notTriedKeys, notTried);
    // The entry counts only the one item that moved.
    QCOMPARE(activityLog().first().toObject().value("itemCount").toInteger(), qint64(1));
}

// Generates main(), which creates the application object and runs each private slot as a test
// case.
QTEST_MAIN(tst_TrashAction)
#include "tst_TrashAction.moc"
