/*
 * Drives the command-line clean and organise commands against a throwaway home folder and checks
 * their exact output, their exit status, which files move and the activity log entries they leave.
 * Each slot builds a small fixture tree through makeJunk, makeInbox or FixtureTree::build, then
 * runs the tool through runSorvane, or in a PtySession where the slot must act while the question
 * waits. Afterwards it inspects the disk and the log read back through ActivityStore. All slots
 * share one TestHome, so init empties the Library, the Trash, the Inbox and the log before each
 * slot. Slots that add other folders, links, permissions, environment values or a configuration
 * undo them themselves, most through a scope guard.
 */
#include "CliFixtures.h"
#include "CliRunner.h"
#include "FixtureTree.h"
#include "HostileFile.h"
#include "MountCases.h"
#include "OwnMounts.h"
#include "PtySession.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include "Models/ActivityEntry.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Services/ActivityStore.h"
#include "Services/JunkScanner.h"
#include "Services/StoreFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

// clean and organise on small fixture homes: the listings byte for byte, what moves and what
// stays, the activity entries and the JSON forms.
class tst_UpkeepCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanListing_data();
    void cleanListing();
    void cleanMovesAndLogs();
    void cleanJson();
    void cleanJsonIsTheWholeListing_data();
    void cleanJsonIsTheWholeListing();
    void cleanCountsWhatCouldNotBeMoved();
    void cleanCountsAFileOnceAcrossCategories();
    void cleanNeverReachesThroughLinks_data();
    void cleanNeverReachesThroughLinks();
    void cleanFollowsNoLinkPutThereWhileAsking_data();
    void cleanFollowsNoLinkPutThereWhileAsking();
    void cleanTellsWhatAnotherProgramMovedFirst();
    void cleanLeavesKeptFoldersAlone_data();
    void cleanLeavesKeptFoldersAlone();
    void cleanLeavesMountsAlone_data();
    void cleanLeavesMountsAlone();
    void cleanMovesNothingWhileTheConfigurationCannotBeRead_data();
    void cleanMovesNothingWhileTheConfigurationCannotBeRead();
    void organisePreview_data();
    void organisePreview();
    void organiseMovesAndLogs();
    void organiseOnAFullDiskKeepsTheLog();
    void organiseWithAPipeAsTheLog();
    void organiseLogsOnlyWhatMoved_data();
    void organiseLogsOnlyWhatMoved();
    void organiseJson();
    void organiseFolderChoice_data();
    void organiseFolderChoice();

private:
    void makeJunk();
    void makeInbox();
    // Files removed by clean land here, in the Trash layout under the data home. makeJunk also
    // plants an older item here, so tests can tell what was in the Trash before a run from what
    // the run moved.
    QString trashFiles() const { return m_home.dataHome() + "/Trash/files"; }
    // Reads the activity log afresh on every call. init deletes the log file, so an empty result
    // means no run in the current slot logged anything.
    QList<ActivityEntry> activity() const { return ActivityStore::shared().load(); }

    // One home serves every slot, because QTest reuses this object across slots; that is why init
    // and the scope guards must put the tree back each time.
    TestHome m_home;
};

void tst_UpkeepCommands::initTestCase()
{
    // Every slot writes under this home, so nothing after this check means anything if the home
    // could not be made.
    QVERIFY(m_home.isValid());
}

void tst_UpkeepCommands::init()
{
    // Clears only what makeJunk, makeInbox and the clean tests create here. Folders such as
    // Documents, Desktop or outside are left to each slot's own scope guard.
    QDir(m_home.path() + "/Library").removeRecursively();
    QDir(m_home.dataHome() + "/Trash").removeRecursively();
    QDir(m_home.path() + "/Inbox").removeRecursively();
    // Deleting the log makes activity() empty at the start of each slot, which several tests
    // assert after a run that must not log.
    QFile::remove(m_home.sorvaneDataFolder() + "/activity.json");
}

// Builds one cache folder, one log file and one older Trash item. Their sizes of 5000, 2000 and
// 1000 bytes give the three category rows of kJunkListing and its 8000-byte total.
void tst_UpkeepCommands::makeJunk()
{
    QVERIFY(TestFiles::write(m_home.path() + "/Library/Caches/com.example.app/cache.db", QByteArray(5000, 'c')));
    QVERIFY(TestFiles::write(m_home.path() + "/Library/Logs/app.log", QByteArray(2000, 'l')));
    // The Trash holds an item and its info record before any run. The listing therefore shows a
    // Trash category, and cleanMovesAndLogs can check that this item is neither moved again nor
    // counted as freed.
    QVERIFY(TestFiles::write(trashFiles() + "/old.txt", QByteArray(1000, 't')));
    QVERIFY(TestFiles::write(m_home.dataHome() + "/Trash/info/old.txt.trashinfo",
                             "[Trash Info]\nPath=/x/old.txt\nDeletionDate=2026-12-01T10:00:00\n"));
}

void tst_UpkeepCommands::makeInbox()
{
    // Three loose files of distinct types (3000, 2000 and 1000 bytes, 6000 in all) become the
    // three proposals of kInboxPreview. The subfolder and the hidden file show that organise
    // leaves both in place.
    const QString inbox = m_home.path() + "/Inbox";
    QVERIFY(TestFiles::write(inbox + "/photo.jpg", QByteArray(3000, 'p')));
    QVERIFY(TestFiles::write(inbox + "/paper.pdf", QByteArray(2000, 'd')));
    QVERIFY(TestFiles::write(inbox + "/song.mp3", QByteArray(1000, 's')));
    QVERIFY(TestFiles::write(inbox + "/sub/inner.txt", "left alone"));
    QVERIFY(TestFiles::write(inbox + "/.hidden", "left alone"));
}

// The exact bytes of the listing for makeJunk's tree, shared by every clean test that builds it.
// Each size is left-justified in ten columns and followed by two spaces before the category title.
// Tests append the prompt or the result line that must follow it.
const QByteArray kJunkListing = "Scanning for junk\xe2\x80\xa6\n"
                                "\n=== Junk Scan Results ===\n\n"
                                "  5 KB        User Caches (1 items)\n"
                                "  2 KB        Log Files (1 items)\n"
                                "  1 KB        Trash (1 items)\n"
                                "\nTotal reclaimable: 8 KB\n\n";

void tst_UpkeepCommands::cleanListing_data()
{
    // answer is what is typed on standard input; the rows that give no answer let the input end at
    // once. ending is what must follow kJunkListing, and exitCode is 1 whenever the user declines.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("dry run") << QStringList{"clean", "--dry-run"} << QByteArray("y\n")
                             << QByteArray("Dry run \xe2\x80\x94 no files were moved.\n") << 0;
    // With --yes and --dry-run together, no answer is given and still nothing moves: the dry run
    // decides.
    QTest::newRow("dry run wins over --yes") << QStringList{"clean", "--yes", "--dry-run"} << QByteArray()
                                             << QByteArray("Dry run \xe2\x80\x94 no files were moved.\n") << 0;
    QTest::newRow("declined") << QStringList{"clean"} << QByteArray("no\n")
                              << QByteArray("Move all junk to Trash? [y/N] Cancelled.\n") << 1;
    // When standard input ends before any answer, the question counts as declined: the prompt is
    // printed, then Cancelled, and the run ends with status 1.
    QTest::newRow("end of input declines")
        << QStringList{"clean"} << QByteArray() << QByteArray("Move all junk to Trash? [y/N] Cancelled.\n") << 1;
}

void tst_UpkeepCommands::cleanListing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, ending);
    QFETCH(int, exitCode);
    makeJunk();
    // runSorvane takes the arguments and the bytes to feed the tool as standard input.
    const CliRun run = runSorvane(arguments, answer);
    // Makes sure the run ended before its output is judged, so a run left waiting for input fails
    // here.
    QVERIFY(run.finished);
    QCOMPARE(run.output, kJunkListing + ending);
    QCOMPARE(run.exitCode, exitCode);
    // Every row must leave the junk in place and log nothing, dry runs and declines alike.
    QVERIFY(QFileInfo::exists(m_home.path() + "/Library/Logs/app.log"));
    QVERIFY(activity().isEmpty());
}

void tst_UpkeepCommands::cleanMovesAndLogs()
{
    makeJunk();
    // Answering y moves the cache folder and the log. Worked: 5000 + 2000 = 7000 bytes freed in 2
    // items, while the listing's 8 KB still includes the 1000-byte Trash item.
    const CliRun run = runSorvane({"clean"}, "y\n");
    QCOMPARE(run.exitCode, 0);
    // What was already in the Trash is neither moved again nor counted as freed.
    QCOMPARE(run.output, kJunkListing + "Move all junk to Trash? [y/N] 2 items moved to Trash. 7 KB freed.\n");
    // The whole app folder under Caches moves, not only the file inside it, so it lands in the
    // Trash under its own name with cache.db inside.
    QVERIFY(!QFileInfo::exists(m_home.path() + "/Library/Caches/com.example.app"));
    QVERIFY(!QFileInfo::exists(m_home.path() + "/Library/Logs/app.log"));
    QVERIFY(QFileInfo::exists(trashFiles() + "/com.example.app/cache.db"));
    QVERIFY(QFileInfo::exists(trashFiles() + "/app.log"));
    // The older Trash item still holds all 1000 bytes, so the run neither replaced nor emptied it.
    QCOMPARE(TestFiles::read(trashFiles() + "/old.txt").size(), 1000);

    const QList<ActivityEntry> entries = activity();
    // One clean entry per run that moved something. Its detail repeats the count and the formatted
    // size, while bytesAffected holds the raw 7000.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, ActivityEntry::Kind::clean);
    QCOMPARE(entries.first().title, QStringLiteral("Junk files moved to Trash (CLI)"));
    QCOMPARE(entries.first().detail, QStringLiteral("2 items, 7 KB"));
    QCOMPARE(entries.first().itemCount, 2);
    QCOMPARE(entries.first().bytesAffected, 7000);

    // Nothing left but the Trash: listed, and nothing to move.
    const CliRun again = runSorvane({"clean", "--yes"});
    // The second run still lists the Trash but has nothing it may move, so it reports zero items
    // and a zero size, yet ends with status 0.
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.text().endsWith("0 items moved to Trash. Zero KB freed.\n"));
}

void tst_UpkeepCommands::cleanJson()
{
    // With no junk at all, the JSON has only categories and totalBytes, without the totalSize key
    // that appears once something is found. The space after each colon is part of the expected
    // form.
    CliRun run = runSorvane({"clean", "--json"});
    QCOMPARE(run.output, QByteArray("{\"categories\": [], \"totalBytes\": 0}\n"));
    QCOMPARE(run.exitCode, 0);
    // The text form of the same empty state prints one line after the scan message and asks
    // nothing.
    QCOMPARE(runSorvane({"clean"}).text(), QStringLiteral("Scanning for junk…\nNo junk found. Your Mac is clean!\n"));

    makeJunk();
    // --yes next to --json still moves nothing, as the checks at the end of the slot show.
    run = runSorvane({"clean", "--json", "--yes"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject junk = QJsonDocument::fromJson(run.output).object();
    // Keys are compared sorted, so only their set is fixed here; their exact bytes are pinned by
    // cleanJsonIsTheWholeListing.
    QCOMPARE(sortedKeys(junk), (QStringList{"categories", "totalBytes", "totalSize"}));
    QCOMPARE(junk.value("totalBytes").toInteger(), 8000);
    QCOMPARE(junk.value("totalSize").toString(), QStringLiteral("8 KB"));
    const QJsonArray categories = junk.value("categories").toArray();
    QCOMPARE(categories.size(), 3);
    // The user caches category comes first in the array, as in the text listing.
    const QJsonObject caches = categories.at(0).toObject();
    QCOMPARE(sortedKeys(caches), (QStringList{"bytes", "id", "itemCount", "items", "size", "title"}));
    QCOMPARE(caches.value("id").toString(), QStringLiteral("userCaches"));
    QCOMPARE(caches.value("itemCount").toInteger(), 1);
    const QJsonObject item = caches.value("items").toArray().at(0).toObject();
    QCOMPARE(sortedKeys(item), (QStringList{"bytes", "name", "path"}));
    // An item is the folder directly under Caches, named by its last part. It carries its full
    // path and the size of everything inside it, here the 5000-byte cache.db.
    QCOMPARE(item.value("name").toString(), QStringLiteral("com.example.app"));
    QCOMPARE(item.value("path").toString(), m_home.path() + "/Library/Caches/com.example.app");
    QCOMPARE(item.value("bytes").toInteger(), 5000);
    // JSON only reports.
    QVERIFY(QFileInfo::exists(m_home.path() + "/Library/Logs/app.log"));
    QVERIFY(activity().isEmpty());
}

void tst_UpkeepCommands::cleanJsonIsTheWholeListing_data()
{
    // Each entry is a fixture line for FixtureTree::build: a path with its size after the last
    // colon, or, as in the last row, a second name for an existing file written as name=>existing
    // path.
    QTest::addColumn<QStringList>("entries");
    const QString caches = "Library/Caches/";
    const QString logs = "Library/Logs/";
    // Quotes, backslashes, percent signs, non-ASCII letters, tabs, newlines and control characters
    // in the names each test the tool's streamed escaping against the encoder that builds the
    // expected document.
    QTest::newRow("names that need escaping or encoding") << QStringList{
        caches + "a \"quoted\" name:10", caches + "back\\slash:20",       caches + "per%cent#hash?q=1:30",
        caches + "ünïcødé ✓/x:40",       caches + "tab\there:50",         caches + "new\nline:60",
        caches + "bell\a[2J:70",         caches + "com.app/deep/er/f:80", logs + "x.log:5"};
    // Ties in item size and in category total check that the streamed output keeps the scanner's
    // order among equal values.
    QTest::newRow("equal sizes and equal totals")
        << QStringList{logs + "b:7", logs + "a:7", logs + "c/d:7", caches + "z:21", ".local/share/Trash/files/t:21"};
    // Worked: 5LL << 32 is 5 × 4294967296 = 21474836480 bytes, beyond a 32-bit integer, so sizes
    // must survive as 64-bit numbers. The other paths cover fixed junk locations beside Caches and
    // Logs.
    QTest::newRow("fixed paths and large sizes")
        << QStringList{"Library/Developer/Xcode/Archives/a:" + QString::number(5LL << 32),
                       "Library/Developer/Xcode/DerivedData/p/b:3",
                       "Library/Application Support/Google/Chrome/Default/Code Cache/c:9",
                       caches + "com.apple.Safari/s:11", "Library/Application Support/MobileSync/Backup/DEV/m:1"};
    // big.log is a second name for the 3000-byte cache file, so the tool's total must agree with
    // JunkScanner::totalBytes on a file reached through two categories.
    QTest::newRow("a file in two categories")
        << QStringList{caches + "com.a/big:3000", logs + "big.log=>" + caches + "com.a/big", logs + "small.log:7"};
}

// The JSON is written as it goes rather than built whole: byte for byte it must still be the
// object built from the scanner's full listing and printed by printJson.
void tst_UpkeepCommands::cleanJsonIsTheWholeListing()
{
    QFETCH(QStringList, entries);
    QVERIFY(FixtureTree::build(m_home.path(), entries));
    // The scan runs in this process over the same home the tool will scan, so its categories,
    // their order and their sizes are the reference.
    const QList<JunkCategory> categories = JunkScanner::scanSync();
    QVERIFY(!categories.isEmpty());
    QJsonArray categoryArray;
    for (const JunkCategory &category : categories) {
        QJsonArray items;
        for (const JunkItem &item : category.items) {
            // Each item object is built from the scanner's own values, so any difference in the
            // output lies in the tool's streaming, not in the fixture.
            items.append(QJsonObject{{"name", item.name()}, {"path", item.path()}, {"bytes", item.sizeBytes}});
        }
        categoryArray.append(QJsonObject{{"id", category.id},
                                         {"title", category.title},
                                         {"itemCount", category.items.size()},
                                         {"bytes", category.totalBytes()},
                                         {"size", category.formattedSize()},
                                         {"items", items}});
    }
    // The total and its formatted size come from the same helpers as the rest. QJsonObject keeps
    // its keys sorted, which fixes the key order the tool must match.
    const qint64 total = JunkScanner::totalBytes(categories);
    const QJsonObject junk{{"categories", categoryArray},
                           {"totalBytes", total},
                           {"totalSize", Platform::formatByteCount(total)}};

    const CliRun run = runSorvane({"clean", "--json"});
    QCOMPARE(run.exitCode, 0);
    // encodePretty with its second argument set, plus the newline the tool ends with, is the exact
    // byte form the streamed output must reproduce.
    QCOMPARE(run.output, Platform::Json::encodePretty(QJsonValue(junk), true) + '\n');
}

void tst_UpkeepCommands::cleanCountsWhatCouldNotBeMoved()
{
    // Root may move entries out of a folder that lacks write permission, so the failure this slot
    // needs would not happen.
    if (geteuid() == 0)
        QSKIP("root can move items out of a read-only folder");
    makeJunk();
    // The log cannot leave its read-only folder; the cache can.
    const QString logs = m_home.path() + "/Library/Logs";
    // Read and search but no write on Logs: app.log can still be listed, but it cannot be renamed
    // out of the folder.
    QVERIFY(QFile::setPermissions(logs, QFile::ReadOwner | QFile::ExeOwner));
    const CliRun run = runSorvane({"clean", "--yes"});
    // Write permission comes back straight after the run, before any check can return early, so
    // init can still remove the folder in later slots.
    QFile::setPermissions(logs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(run.finished);
    // One of the two items stayed, so the run ends with status 1. Worked: only the 5000-byte cache
    // moves, giving 1 item and 5 KB in both the output and the log entry.
    QCOMPARE(run.exitCode, 1);
    // The reason after the colon comes from the system and is not fixed, so only the text up to it
    // is matched.
    QVERIFY2(run.text().contains("1 items moved to Trash. 5 KB freed.\n1 items could not be moved.\n  - Cannot move \""
                                 + logs + "/app.log\" to the Trash: "),
             qPrintable(run.text()));
    QVERIFY(QFileInfo::exists(logs + "/app.log"));
    const QList<ActivityEntry> entries = activity();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().detail, QStringLiteral("1 items, 5 KB"));
    QCOMPARE(entries.first().itemCount, 1);
    QCOMPARE(entries.first().bytesAffected, 5000);
}

// A file with names in two categories (hard links) shows in each category's total and counts
// once in the whole: the listing's, the JSON's and what the move freed.
void tst_UpkeepCommands::cleanCountsAFileOnceAcrossCategories()
{
    // Worked: one 3000000-byte file under two names. Each category row shows 3 MB, yet the total
    // reclaimable is 3 MB, not 6.
    QVERIFY(FixtureTree::build(m_home.path(),
                               {"Library/Caches/com.a/big:3000000", "Library/Logs/big.log=>Library/Caches/com.a/big"}));
    const CliRun listed = runSorvane({"clean", "--dry-run"});
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.text().contains("  3 MB        User Caches (1 items)\n  3 MB        Log Files (1 items)\n"
                                    "\nTotal reclaimable: 3 MB\n"),
             qPrintable(listed.text()));
    const CliRun json = runSorvane({"clean", "--json"});
    QCOMPARE(json.exitCode, 0);
    // The JSON total counts the shared file once as well.
    QCOMPARE(QJsonDocument::fromJson(json.output).object().value("totalBytes").toInteger(), 3000000);

    const CliRun run = runSorvane({"clean", "--yes"});
    QCOMPARE(run.exitCode, 0);
    // Both names move, so 2 items, but the freed size and the logged bytes stay at 3000000.
    QVERIFY2(run.text().endsWith("2 items moved to Trash. 3 MB freed.\n"), qPrintable(run.text()));
    const QList<ActivityEntry> entries = activity();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().bytesAffected, 3000000);
}

// The window may clean the same junk while the tool's question waits: what is gone by the answer
// is no failure, and the rest still goes.
void tst_UpkeepCommands::cleanTellsWhatAnotherProgramMovedFirst()
{
    QVERIFY(FixtureTree::build(m_home.path(), {"Library/Caches/One/a.cache:3000", "Library/Caches/Two/b.cache:2000"}));
    // A pseudo-terminal lets the slot wait for the question and change the disk before typing the
    // answer.
    PtySession tty;
    QVERIFY(tty.start({"clean"}));
    QVERIFY(tty.waitFor("[y/N] "));
    // Folder One vanishes between the listing and the answer, as if another program had cleaned
    // it.
    QVERIFY(QDir(m_home.path() + "/Library/Caches/One").removeRecursively());
    tty.type("y\n");
    QVERIFY(tty.waitForExit());
    const QByteArray text = tty.output();
    // The vanished item is reported on its own line and counts as no failure, so no
    // could-not-be-moved line appears; Two still reaches the Trash.
    QVERIFY2(text.contains("1 items moved to Trash.")
                 && text.contains("1 items were already gone (moved by another program).")
                 && !text.contains("could not be moved"),
             text.constData());
    QVERIFY(QFileInfo::exists(trashFiles() + "/Two/b.cache"));
}

// A junk folder, or a folder on the way to it, that leads elsewhere through a symbolic link
// once made cleaning move the user's documents to the Trash.
void tst_UpkeepCommands::cleanNeverReachesThroughLinks_data()
{
    QTest::addColumn<QStringList>("entries"); // relative to the home folder
    // A link named Logs that points at .. would bring the whole home into the Log Files category
    // if it were followed.
    QTest::newRow("Logs leads back to the home folder") << QStringList{"Library/Logs->.."};
    // Library itself is a link to a folder holding Caches and Logs content, and none of that
    // content may be listed.
    QTest::newRow("Library leads elsewhere")
        << QStringList{"outside/Caches/c/x:10", "outside/Logs/l:20", "Library->%1/outside"};
    // If the Trash's files folder were followed as a link, a photo outside the home would look
    // like Trash contents.
    QTest::newRow("the Trash's files folder leads elsewhere")
        << QStringList{"outside/photo.jpg:10", ".local/share/Trash/files->%1/outside"};
}

void tst_UpkeepCommands::cleanNeverReachesThroughLinks()
{
    QFETCH(QStringList, entries);
    // Documents and Desktop stand for the user's own files, which a followed link could reach.
    QVERIFY(FixtureTree::build(m_home.path(), {"Documents/report.pdf:100", "Desktop/note.txt:50"}));
    QVERIFY(FixtureTree::build(m_home.path(), entries));
    // Links are removed as links first and the folders they led to afterwards, so the shared home
    // holds no leftover link for later slots to meet.
    const auto cleanUp = qScopeGuard([&] {
        for (const QString &entry : std::as_const(entries)) {
            if (entry.contains("->"))
                QFile::remove(m_home.path() + '/' + entry.section("->", 0, 0));
        }
        for (const char *folder : {"/outside", "/Documents", "/Desktop"})
            QDir(m_home.path() + folder).removeRecursively();
    });
    // Names are taken in listing order before and after the run, so any file moved away or added
    // shows as a difference.
    const QStringList before =
        FixtureTree::namesInListingOrder(m_home.path() + "/Documents", QDir::Files)
        + FixtureTree::namesInListingOrder(m_home.path() + "/Desktop", QDir::Files)
        + FixtureTree::namesInListingOrder(m_home.path() + "/outside", QDir::AllEntries | QDir::NoDotAndDotDot);
    const CliRun run = runSorvane({"clean", "--yes"});
    // Everything reachable only through a link is skipped, so the tool finds no junk at all and
    // never moves anything.
    QCOMPARE(run.text(), QStringLiteral("Scanning for junk…\nNo junk found. Your Mac is clean!\n"));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(FixtureTree::namesInListingOrder(m_home.path() + "/Documents", QDir::Files)
                 + FixtureTree::namesInListingOrder(m_home.path() + "/Desktop", QDir::Files)
                 + FixtureTree::namesInListingOrder(m_home.path() + "/outside",
                                                    QDir::AllEntries | QDir::NoDotAndDotDot),
             before);
    QVERIFY(activity().isEmpty());
}

// The answer may come long after the listing: a folder on the way to a listed item that is
// replaced by a link meanwhile ("a->b": the folder a becomes a link to b) must not send what
// the link leads to into the Trash, nor count it as freed; the reason names the link, also
// when nothing of the list lies where it leads. A link put in the item's own place is only a
// link: it alone moves, and frees only its own size.
void tst_UpkeepCommands::cleanFollowsNoLinkPutThereWhileAsking_data()
{
    // swap reads a->b: before the answer, folder a is renamed aside and a link to b takes its
    // place. linkMoves tells whether that link is itself the listed item, which then moves as a
    // link.
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("linkMoves");
    QTest::newRow("the Caches folder leads to the documents") << "Library/Caches->Documents" << false;
    QTest::newRow("the Library leads elsewhere") << "Library->outside" << false;
    QTest::newRow("the Caches folder leads where nothing is") << "Library/Caches->nowhere" << false;
    // Here the link replaces the listed item, Projects, itself rather than a folder above it.
    QTest::newRow("the item itself leads to the documents") << "Library/Caches/Projects->Documents/Projects" << true;
}

void tst_UpkeepCommands::cleanFollowsNoLinkPutThereWhileAsking()
{
    QFETCH(QString, swap);
    QFETCH(bool, linkMoves);
    // The same relative path Projects/plan.txt exists under Documents and under outside/Caches, so
    // a followed link in any row would find a file to take.
    QVERIFY(
        FixtureTree::build(m_home.path(), {"Library/Caches/Projects/build.o:3000", "Documents/Projects/plan.txt:100",
                                           "outside/Caches/Projects/plan.txt:100"}));
    // The part before -> names the folder to replace and the part after it names the link target;
    // both are made absolute under the home.
    const QString folder = m_home.path() + '/' + swap.section("->", 0, 0);
    const QString target = m_home.path() + '/' + swap.section("->", 1);
    // The guard removes the link, the renamed original and every folder the slot touched, and also
    // the Trash and the log, which may hold a moved link and its entry.
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(folder);
        QDir(folder + ".listed").removeRecursively();
        for (const char *gone : {"/outside", "/Documents", "/Library"})
            QDir(m_home.path() + gone).removeRecursively();
        QDir(trashFiles()).removeRecursively();
        QFile::remove(ActivityStore::shared().filePath());
    });

    PtySession tty;
    QVERIFY(tty.start({"clean"}));
    QVERIFY(tty.waitFor("[y/N] "));
    // Renaming instead of deleting keeps the listed content, which the linkMoves row checks later,
    // and frees the name for the link.
    QVERIFY(QFile::rename(folder, folder + ".listed"));
    QVERIFY(QFile::link(target, folder));
    tty.type("y\n");
    QVERIFY(tty.waitForExit());

    const QByteArray text = tty.output();
    // Whatever the row, both plan.txt files keep their 100 bytes: nothing the link leads to was
    // moved.
    QCOMPARE(TestFiles::read(m_home.path() + "/Documents/Projects/plan.txt"), QByteArray(100, 'x'));
    QCOMPARE(TestFiles::read(m_home.path() + "/outside/Caches/Projects/plan.txt"), QByteArray(100, 'x'));
    if (linkMoves) {
        // A symbolic link's own size is the length of its target path in bytes, so that is what
        // moving it frees. For example, a 30-byte target path frees 30 bytes.
        const qint64 linkBytes = QFile::encodeName(target).size();
        QVERIFY2(text.contains("1 items moved to Trash. " + Platform::formatByteCount(linkBytes).toUtf8() + " freed.")
                     && !text.contains("could not be moved"),
                 text.constData());
        // In the Trash the link still points at its target, and the real build.o stays in the
        // renamed folder.
        QCOMPARE(QFileInfo(trashFiles() + "/Projects").symLinkTarget(), target);
        QCOMPARE(TestFiles::read(folder + ".listed/build.o"), QByteArray(3000, 'x'));
        const QList<ActivityEntry> entries = activity();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().bytesAffected, linkBytes);
        return;
    }
    // Otherwise nothing moves, and the reason names the replaced folder, quoted in its encoded
    // form, as a link that is never followed.
    QVERIFY2(text.contains("0 items moved to Trash.") && text.contains("1 items could not be moved.")
                 && text.contains("\"" + QFile::encodeName(folder)
                                  + "\" is now a symbolic link, which is never followed."),
             text.constData());
    // The Trash stays empty, and any entry that was logged must count no items.
    QVERIFY(QDir(trashFiles()).isEmpty());
    for (const ActivityEntry &entry : activity())
        QCOMPARE(entry.itemCount, qint64(0));
}

// A folder that is backed up, or the destination, never goes to the Trash with the junk,
// however the configuration names it. "~" stands for the home folder.
void tst_UpkeepCommands::cleanLeavesKeptFoldersAlone_data()
{
    QTest::addColumn<QStringList>("fixture"); // relative to the home folder
    QTest::addColumn<QString>("source");      // a folder backed up, as configured; empty: none
    QTest::addColumn<QString>("destination"); // empty: none
    QTest::addColumn<QStringList>("stays");   // junk left in place; the rest moves

    // Three junk folders under Caches hold 100, 200 and 300 bytes. KeepLink in the home points at
    // Keep and is not junk itself.
    const QStringList caches{"Library/Caches/Keep/save.dat:100", "Library/Caches/Keep2/x:200",
                             "Library/Caches/Holder/Inner/x:300", "KeepLink->Library/Caches/Keep"};
    // The source names Keep only through KeepLink, so the tool must resolve the link to see that
    // Keep is kept.
    QTest::newRow("named through a link") << caches << "~/KeepLink"
                                          << "" << QStringList{"Keep"};
    // Keep2/../Keep/ resolves to Keep; Keep2 itself is not kept, and it moves.
    QTest::newRow("named with .. and a slash") << caches << "~/Library/Caches/Keep2/../Keep/"
                                               << "" << QStringList{"Keep"};
    // The source lies inside Holder, so the whole Holder folder stays.
    QTest::newRow("lying inside a junk folder") << caches << "~/Library/Caches/Holder/Inner"
                                                << "" << QStringList{"Holder"};
    // A destination protects Keep just as a source does.
    QTest::newRow("the destination") << caches << ""
                                     << "~/KeepLink" << QStringList{"Keep"};
    // With nothing configured, all three folders move and the run ends with status 0.
    QTest::newRow("nothing kept") << caches << ""
                                  << "" << QStringList{};
}

void tst_UpkeepCommands::cleanLeavesKeptFoldersAlone()
{
    QFETCH(QStringList, fixture);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QStringList, stays);
    QVERIFY(FixtureTree::build(m_home.path(), fixture));
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(m_home.path() + "/KeepLink");
        removeConfig(m_home);
    });
    // Replaces the leading ~ with the home path; ~/KeepLink becomes the home path followed by
    // /KeepLink.
    const auto home = [&](QString path) { return path.replace(0, 1, m_home.path()); };
    // The configuration is written for this row alone, and removeConfig in the guard clears it so
    // later slots see none.
    AppConfiguration config;
    if (!source.isEmpty())
        config.customSources = {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(home(source)), true)};
    if (!destination.isEmpty())
        config.selectedDestination = BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(home(destination)));
    QVERIFY(writeConfig(m_home, config));

    const CliRun run = runSorvane({"clean", "--yes"});
    // A clean that left anything where it was ends with status 1, as any command that did not do
    // all it was asked.
    QCOMPARE(run.exitCode, stays.isEmpty() ? 0 : 1);
    // Only the junk folders still under Caches are listed, in listing order, and compared with
    // stays.
    const QStringList left =
        FixtureTree::namesInListingOrder(m_home.path() + "/Library/Caches", QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(left, stays);
    // Worked: with Keep kept, 3 - 1 = 2 items move.
    const qsizetype moved = 3 - stays.size();
    QVERIFY2(run.text().contains(QStringLiteral("%1 items moved to Trash.").arg(moved)), qPrintable(run.text()));
    // What stays frees nothing, in the category's total and in the whole.
    const QHash<QString, qint64> sizes{{"Keep", 100}, {"Keep2", 200}, {"Holder", 300}};
    // Worked: with Keep kept, 600 - 100 = 500 bytes are reclaimable, while the row still counts 3
    // items, because a kept item is listed but frees nothing.
    qint64 reclaimable = 600;
    for (const QString &name : std::as_const(stays))
        reclaimable -= sizes.value(name);
    const QString total = Platform::formatByteCount(reclaimable);
    // leftJustified(10) plus two spaces rebuilds the listing's size column, as in kJunkListing,
    // where "5 KB" is padded to ten characters before the title.
    QVERIFY2(run.text().contains("\n  " + total.leftJustified(10) + "  User Caches (3 items)\n")
                 && run.text().contains("\nTotal reclaimable: " + total + "\n"),
             qPrintable(run.text()));
    // The count of failures matches the folders that stayed. Each one's reason must read that the
    // item is the kept folder, holds it, or lies inside it.
    if (!stays.isEmpty())
        QVERIFY2(run.text().contains(QStringLiteral("%1 items could not be moved.\n").arg(stays.size())),
                 qPrintable(run.text()));
    // Each item left in place is named with why it stayed.
    for (const QString &name : std::as_const(stays))
        QVERIFY2(run.text().contains(QRegularExpression("\n  - Cannot move \"[^\n]*/Library/Caches/" + name
                                                        + "\" to the Trash: it (is|holds|lies inside) ")),
                 qPrintable(run.text()));
}

// A junk folder holding a mount point stays, whatever the mount shows: emptying the Trash would
// delete through it. The tool runs in the trial's own mount namespace, where the mounts are.
void tst_UpkeepCommands::cleanLeavesMountsAlone_data()
{
    // The columns mounts, onlyTheTableTells and reason, and their rows, are defined by MountCases;
    // the lambda hands each row name to QTest::newRow.
    MountCases::addColumns();
    MountCases::addRows([](const char *name) -> QTestData & { return QTest::newRow(name); });
}

void tst_UpkeepCommands::cleanLeavesMountsAlone()
{
    QFETCH(QStringList, mounts);
    QFETCH(bool, onlyTheTableTells);
    QFETCH(QString, reason);
    // Rows that rely on the system's mount table are skipped when the build lacks the Linux calls.
    if (onlyTheTableTells && !SORVANE_LINUX_CALLS)
        QSKIP("without the system's mount table, only a mount of another device shows");
    const QString home = m_home.path();
    // outside is a temporary folder beyond the home, used here for the backup destination.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(MountCases::build(home, outside.path()));
    const auto cleanUp = qScopeGuard([&] {
        for (const char *folder : {"/Documents", "/Elsewhere"})
            QDir(home + folder).removeRecursively();
        removeConfig(m_home);
    });
    AppConfiguration config;
    config.customSources = {BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(MountCases::backedUp(home)), true)};
    config.selectedDestination =
        BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(MountCases::destination(outside.path())));
    QVERIFY(writeConfig(m_home, config));

    // The trial mounts the row's mounts and runs clean in a forked tool. It returns an empty array
    // when mounting fails, leaving the reason in whyNot.
    const OwnMounts trial([&](QString *whyNot) {
        if (!MountCases::mount(mounts, home, outside.path(), whyNot))
            return QByteArray();
        const CliRun run = runSorvaneForked({"clean", "--yes"});
        // The exit code travels as the first line of the answer, because the trial hands back only
        // bytes. Worked: status 1 and output X come back as 1, a newline, then X.
        return QByteArray::number(run.exitCode) + '\n' + run.output;
    });
    // Skipped means the mounts could not be set up here. Any outcome other than answered is a
    // failure of the trial itself.
    if (trial.outcome() == OwnMounts::Outcome::skipped)
        QSKIP(qPrintable(trial.whyNot()));
    QVERIFY2(trial.outcome() == OwnMounts::Outcome::answered, qPrintable(trial.whyNot()));
    const QString text = QString::fromUtf8(trial.answer());
    QVERIFY2(text.startsWith(reason.isEmpty() ? "0\n" : "1\n"), qPrintable(text));
    // Whatever the row, the documents must be whole afterwards.
    QVERIFY(MountCases::documentsWhole(home));
    const QString junk = home + "/Library/Caches/junk";
    // With no reason, the mount does not stop the clean, and the junk folder moves.
    if (reason.isEmpty()) {
        QVERIFY2(text.contains("1 items moved to Trash.") && !text.contains("could not be moved"), qPrintable(text));
        QVERIFY(QFileInfo::exists(trashFiles() + "/junk/cache.db"));
        return;
    }
    // Otherwise the row's reason, with the home and outside paths filled in, must follow the junk
    // path exactly.
    QVERIFY2(text.contains("0 items moved to Trash.")
                 && text.contains("1 items could not be moved.\n  - Cannot move \"" + junk
                                  + "\" to the Trash: " + MountCases::expanded(reason, home, outside.path()) + "\n"),
             qPrintable(text));
    QVERIFY(QFileInfo::exists(junk + "/cache.db"));
    QVERIFY(!QFileInfo::exists(trashFiles() + "/junk"));
}

// While config.json cannot be read, which folders are backed up is not known: nothing moves, the
// tool says why and ends with status 1 — and a dry run tells so too. The JSON listing moves
// nothing anyway and stays whole.
void tst_UpkeepCommands::cleanMovesNothingWhileTheConfigurationCannotBeRead_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why"); // the end of the reason; "%1" stands for the file's path
    // Each fault is a kind of config.json that HostileFile::place writes; why is the end of the
    // reason the tool must give.
    QTest::newRow("it does not decode") << "cut short"
                                        << "\"%1\" does not decode: ";
    QTest::newRow("a named pipe") << "pipe"
                                  << "\"%1\" is not a regular file.";
    QTest::newRow("larger than any configuration") << "file past the bound"
                                                   << "\"%1\" is larger than ";
    QTest::newRow("no permission to read it") << "unreadable"
                                              << "Cannot read \"%1\": Permission denied";
}

void tst_UpkeepCommands::cleanMovesNothingWhileTheConfigurationCannotBeRead()
{
    QFETCH(QString, fault);
    QFETCH(QString, why);
    // Root would read the file despite its mode, so that row could not fail the way it expects.
    if (fault == u"unreadable" && geteuid() == 0)
        QSKIP("root reads any file");
    makeJunk();
    const QString config = configPath(m_home);
    const auto cleanUp = qScopeGuard([&] { QFile::remove(config); });
    // Any earlier configuration is removed first, so the hostile file takes its place.
    QFile::remove(config);
    // The store's read limit is passed on, so the file past the bound is made larger than the tool
    // accepts.
    QVERIFY(HostileFile::place(fault, config, StoreFiles::kReadLimit));
    const QString told = "the configuration cannot be read, so which folders are backed up is not known: "
                         + why.arg(config);

    const CliRun run = runSorvane({"clean", "--yes"});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The listing still appears in full, and the refusal follows it directly.
    QVERIFY2(run.output.startsWith(kJunkListing), run.output.constData());
    QVERIFY2(QString::fromUtf8(run.output.mid(kJunkListing.size())).startsWith("Nothing was moved: " + told),
             qPrintable(run.text()));
    QVERIFY(QFileInfo::exists(m_home.path() + "/Library/Logs/app.log"));
    QVERIFY(QFileInfo::exists(m_home.path() + "/Library/Caches/com.example.app/cache.db"));
    QVERIFY(activity().isEmpty());

    // A dry run moves nothing anyway, yet it gives the same reason and ends with status 1.
    const CliRun dryRun = runSorvane({"clean", "--dry-run"});
    QCOMPARE(dryRun.exitCode, 1);
    QVERIFY2(dryRun.text().startsWith(QString::fromUtf8(kJunkListing)
                                      + "Dry run — no files were moved.\n"
                                        "Note: A clean would move nothing now: "
                                      + told),
             qPrintable(dryRun.text()));

    // The JSON listing does not depend on what is backed up, so it stays one whole, parseable
    // document and ends with status 0.
    const CliRun json = runSorvane({"clean", "--json", "--yes"});
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error{};
    const QJsonDocument listing = QJsonDocument::fromJson(json.output, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(listing.object().value("categories").toArray().size(), 3);
    QVERIFY(QFileInfo::exists(m_home.path() + "/Library/Logs/app.log"));
    QVERIFY(activity().isEmpty());
}

// The preview's exact bytes for makeInbox's files: one row per target subfolder with its size and
// count, then the sum. Worked: 3000 + 2000 + 1000 = 6000 bytes in 3 files.
const QByteArray kInboxPreview = "\n=== Organise Preview: Inbox ===\n\n"
                                 "  3 KB        \xe2\x86\x92 Images/  (1 files)\n"
                                 "  2 KB        \xe2\x86\x92 Documents/  (1 files)\n"
                                 "  1 KB        \xe2\x86\x92 Audio/  (1 files)\n"
                                 "\n3 files (6 KB) will be sorted into 3 subfolders.\n\n";

void tst_UpkeepCommands::organisePreview_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("dry run") << QStringList{"organise", "Inbox", "--dry-run"} << QByteArray("y\n")
                             << QByteArray("Dry run \xe2\x80\x94 no files were moved.\n") << 0;
    // organize is accepted as a second spelling of the command.
    QTest::newRow("declined") << QStringList{"organize", "Inbox"} << QByteArray("n\n")
                              << QByteArray("Proceed? [y/N] Cancelled.\n") << 1;
    // A relative path with a trailing slash resolves against the folder the tool runs in, and the
    // output names the folder without the slash.
    QTest::newRow("end of input declines")
        << QStringList{"organise", "./Inbox/"} << QByteArray() << QByteArray("Proceed? [y/N] Cancelled.\n") << 1;
}

void tst_UpkeepCommands::organisePreview()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, ending);
    QFETCH(int, exitCode);
    makeInbox();
    // Entry names, hidden ones included, are taken before the run and compared after it, so any
    // move would show.
    const QStringList before =
        QDir(m_home.path() + "/Inbox").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The home is passed as the third argument, and the relative paths in the rows resolve against
    // it.
    const CliRun run = runSorvane(arguments, answer, m_home.path());
    QVERIFY(run.finished);
    QCOMPARE(run.output, "Analysing " + m_home.path().toUtf8() + "/Inbox\xe2\x80\xa6\n" + kInboxPreview + ending);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QDir(m_home.path() + "/Inbox").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(activity().isEmpty());
}

void tst_UpkeepCommands::organiseMovesAndLogs()
{
    makeInbox();
    const QString inbox = m_home.path() + "/Inbox";
    // Here --yes comes before the folder.
    const CliRun run = runSorvane({"organise", "--yes", inbox});
    QCOMPARE(run.exitCode, 0);
    // The output ends with the same preview followed by the number of files moved.
    QVERIFY(run.output.endsWith(kInboxPreview + "3 files moved.\n"));
    QCOMPARE(TestFiles::read(inbox + "/Images/photo.jpg").size(), 3000);
    QCOMPARE(TestFiles::read(inbox + "/Documents/paper.pdf").size(), 2000);
    QCOMPARE(TestFiles::read(inbox + "/Audio/song.mp3").size(), 1000);
    // Only loose files at the top level are sorted: the subfolder's file and the hidden file stay
    // where they were.
    QVERIFY(QFileInfo::exists(inbox + "/sub/inner.txt"));
    QVERIFY(QFileInfo::exists(inbox + "/.hidden"));

    const QList<ActivityEntry> entries = activity();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().kind, ActivityEntry::Kind::organise);
    QCOMPARE(entries.first().title, QStringLiteral("Files organised (CLI)"));
    // The detail names the folder by its last part, Inbox, and the bytes add up to 3000 + 2000 +
    // 1000 = 6000.
    QCOMPARE(entries.first().detail, QStringLiteral("3 files sorted in Inbox"));
    QCOMPARE(entries.first().itemCount, 3);
    QCOMPARE(entries.first().bytesAffected, 6000);

    // A second run finds only the new category folders and the two entries left alone, so nothing
    // is loose and the status is 0.
    const CliRun again = runSorvane({"organise", inbox});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.text().endsWith("Nothing to organise — no loose files found in Inbox.\n"));
}

// A named pipe where the log belongs neither holds the run up nor takes its entry: it is kept
// aside and the run is logged in a new log.
void tst_UpkeepCommands::organiseWithAPipeAsTheLog()
{
    makeInbox();
    const QString inbox = m_home.path() + "/Inbox";
    const QString log = m_home.sorvaneDataFolder() + "/activity.json";
    QVERIFY(TestFiles::makeDir(m_home.sorvaneDataFolder()));
    // A named pipe sits at the log's path, where a plain open for reading would wait for a writer.
    QVERIFY(HostileFile::makePipe(log));
    const CliRun run = runSorvane({"organise", "--yes", inbox}, {}, {}, 20000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // The pipe is renamed aside with a .corrupt- suffix, and the run's entry goes into a new log.
    QVERIFY2(run.text().contains("Kept the unreadable activity log as " + log + ".corrupt-"), qPrintable(run.text()));
    QVERIFY(run.output.endsWith("3 files moved.\n"));
    QCOMPARE(activity().size(), 1);
    // QDir lists a named pipe only with the System filter, so the kept pipe is found as the one
    // matching entry.
    const QStringList kept = QDir(m_home.sorvaneDataFolder()).entryList({"activity.json.corrupt-*"}, QDir::System);
    QCOMPARE(kept.size(), 1);
    // Removing the kept pipe stops later slots from meeting it in the data folder.
    QFile::remove(m_home.sorvaneDataFolder() + "/" + kept.first());
}

// The files are sorted all the same; the log keeps its entries and the user hears that this
// run is not in it.
void tst_UpkeepCommands::organiseOnAFullDiskKeepsTheLog()
{
    SmallDisk disk;
    // Where the small disk cannot be mounted, the slot is skipped with its reason.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString inbox = m_home.path() + "/Inbox";
    // The data home, and with it the activity log, moves onto the small disk; the old value is
    // saved so it can be restored.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    makeInbox();
    // The first run, with room to spare, logs the 3-file entry that the check at the end reads
    // back.
    const CliRun first = runSorvane({"organise", "--yes", inbox});
    QVERIFY(TestFiles::write(inbox + "/later.pdf", QByteArray(500, 'd')));
    // The disk is filled after later.pdf is written, so the second run has one file to move but no
    // room for the log's lock.
    const bool filled = disk.fill();
    const CliRun full = runSorvane({"organise", "--yes", inbox});
    // Restored before any check, because a failing QCOMPARE returns at once and would leave the
    // variable pointing at the small disk for later slots.
    qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(first.exitCode, 0);
    QVERIFY(filled);
    // Without its lock, which cannot be made on the full disk, the log is not written.
    QCOMPARE(full.exitCode, 1);
    // Worked: only later.pdf is loose, so 1 file moves; the note names the lock path and the entry
    // that was not recorded.
    QVERIFY2(full.text().endsWith("1 files moved.\nNote: The activity log could not be updated: Cannot make \""
                                  + disk.path()
                                  + "/Sorvane/activity.json.lock\": No space left on device; the entry \"Files "
                                    "organised (CLI)\" was not recorded.\n"),
             qPrintable(full.text()));
    QVERIFY(QFileInfo::exists(inbox + "/Documents/later.pdf"));
    // The log is read straight from the small disk, because the environment no longer points
    // there; it still holds only the first run's entry.
    const QList<ActivityEntry> entries = ActivityStore(disk.path() + "/Sorvane").load();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().detail, QStringLiteral("3 files sorted in Inbox"));
}

// Files that cannot be moved (here: their category folder is a link, which takes no file)
// stay out of the entry's bytes as they stay out of its count.
void tst_UpkeepCommands::organiseLogsOnlyWhatMoved_data()
{
    // linkedFolders become links in the Inbox named after category folders; moved and bytes are
    // what the entry must log. Worked for the first row: photo.jpg stays, while 2000 + 1000 = 3000
    // bytes in 2 files move.
    QTest::addColumn<QStringList>("linkedFolders");
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("one category cannot take its file") << QStringList{"Images"} << qint64(2) << qint64(3000);
    QTest::newRow("no file can move") << QStringList{"Images", "Documents", "Audio"} << qint64(0) << qint64(0);
}

void tst_UpkeepCommands::organiseLogsOnlyWhatMoved()
{
    QFETCH(QStringList, linkedFolders);
    QFETCH(qint64, moved);
    QFETCH(qint64, bytes);
    makeInbox();
    const QString inbox = m_home.path() + "/Inbox";
    const QString elsewhere = m_home.path() + "/elsewhere";
    const auto cleanUp = qScopeGuard([&] { QDir(elsewhere).removeRecursively(); });
    QVERIFY(TestFiles::makeDir(elsewhere));
    for (const QString &name : std::as_const(linkedFolders))
        QVERIFY(QFile::link(elsewhere, inbox + "/" + name));

    const CliRun run = runSorvane({"organise", "--yes", inbox});
    QVERIFY2(run.text().contains(QStringLiteral("\n%1 files moved.\n").arg(moved)), qPrintable(run.text()));
    // Files that stayed where they were: it did not do all it was asked.
    QCOMPARE(run.exitCode, 1);
    // Nothing may have reached elsewhere through a link.
    QVERIFY(FixtureTree::namesInListingOrder(elsewhere, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    const QList<ActivityEntry> entries = activity();
    // An entry is logged even when no file moved, with a count and bytes of zero.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().detail, QStringLiteral("%1 files sorted in Inbox").arg(moved));
    QCOMPARE(entries.first().itemCount, moved);
    QCOMPARE(entries.first().bytesAffected, bytes);
}

void tst_UpkeepCommands::organiseJson()
{
    makeInbox();
    const QString inbox = m_home.path() + "/Inbox";
    // The folder may come before the options, and --yes next to --json still moves nothing.
    const CliRun run = runSorvane({"organise", inbox, "--json", "--yes"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject organise = QJsonDocument::fromJson(run.output).object();
    // Keys are compared sorted, and the folder is echoed back as the absolute path given.
    QCOMPARE(sortedKeys(organise), (QStringList{"folder", "proposals", "totalBytes", "totalFiles"}));
    QCOMPARE(organise.value("folder").toString(), inbox);
    QCOMPARE(organise.value("totalFiles").toInteger(), 3);
    QCOMPARE(organise.value("totalBytes").toInteger(), 6000);
    // Images is the first proposal, as in the text preview.
    const QJsonObject images = organise.value("proposals").toArray().at(0).toObject();
    QCOMPARE(sortedKeys(images), (QStringList{"bytes", "category", "fileCount", "files", "size"}));
    QCOMPARE(images.value("category").toString(), QStringLiteral("Images"));
    QCOMPARE(images.value("size").toString(), QStringLiteral("3 KB"));
    const QJsonObject file = images.value("files").toArray().at(0).toObject();
    QCOMPARE(file.value("name").toString(), QStringLiteral("photo.jpg"));
    // Each file gives its name, its current path and the path it would move to inside its category
    // folder.
    QCOMPARE(file.value("from").toString(), inbox + "/photo.jpg");
    QCOMPARE(file.value("to").toString(), inbox + "/Images/photo.jpg");
    QVERIFY(QFileInfo::exists(inbox + "/photo.jpg")); // JSON only reports
    QVERIFY(activity().isEmpty());

    // An empty folder yields only proposals and totalFiles, without folder or totalBytes.
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Inbox/empty"));
    QCOMPARE(runSorvane({"organise", inbox + "/empty", "--json"}).output,
             QByteArray("{\"proposals\": [], \"totalFiles\": 0}\n"));
}

void tst_UpkeepCommands::organiseFolderChoice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // "~" stands for the home folder
    QTest::addColumn<int>("exitCode");
    // With no folder named, the Desktop is used. The slot makes the Desktop each time, and it
    // stays empty.
    QTest::newRow("default is the Desktop")
        << QStringList{"organise", "--dry-run"}
        << "Analysing ~/Desktop…\nNothing to organise — no loose files found in Desktop.\n"
        << 0;
    // A missing folder is an error with status 2 even when JSON was asked for, and the error is
    // plain text.
    QTest::newRow("a missing folder, also with --json")
        << QStringList{"organise", "nowhere", "--json"} << "Error: folder not found at ~/nowhere\n"
        << 2;
    // An empty argument is reported as a missing folder with an empty path; it is not taken to
    // mean the working folder.
    QTest::newRow("an empty path is no folder, not the current one")
        << QStringList{"organise", "", "--yes"} << "Error: folder not found at \n"
        << 2;
    // A plain file is analysed like a folder and found to hold no loose files, so the run ends
    // with status 0.
    QTest::newRow("a file is no folder to organise")
        << QStringList{"organise", "note.txt"}
        << "Analysing ~/note.txt…\nNothing to organise — no loose files found in note.txt.\n"
        << 0;
}

void tst_UpkeepCommands::organiseFolderChoice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);
    QVERIFY(TestFiles::makeDir(m_home.path() + "/Desktop"));
    QVERIFY(TestFiles::write(m_home.path() + "/note.txt", "n"));
    // The home is the working folder, so relative names such as nowhere and note.txt resolve under
    // it.
    const CliRun run = runSorvane(arguments, {}, m_home.path());
    // replace turns every ~ in the expected text into the home path before the comparison.
    QCOMPARE(run.text(), expected.replace(u'~', m_home.path()));
    QCOMPARE(run.exitCode, exitCode);
}

// Runs the slots with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_UpkeepCommands)
#include "tst_UpkeepCommands.moc"
