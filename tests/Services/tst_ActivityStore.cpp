/*
 * Tests the activity log store: appending newest-first under a cap of entries, clearing, CSV
 * export, and how reads and writes behave with undecodable, oversized, foreign or locked files, a
 * full disk, a removed folder and two processes writing at once. Each slot works in a fresh
 * TestHome folder. Helpers write logs straight to disk as JSON bytes, so the store reads exactly
 * what another writer might have left. FixedClock pins the time used to name files kept aside, and
 * StdoutCapture catches what the store prints. The same executable also acts as the appending
 * child process when started with --append-child.
 */
#include "FixedClock.h"
#include "FullDisk.h"
#include "HostileFile.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Locks/LockWait.h"
#include "SecondUser.h"
#include "Services/ActivityStore.h"
#include "StdoutCapture.h"
#include "StoppedHolder.h"
#include "TestHome.h"
#include "UnreadableSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <memory>

// Lets StoreWriteOutcome serve as a QTest data column and be compared with QCOMPARE in the lock
// tests.
Q_DECLARE_METATYPE(StoreWriteOutcome)

namespace {

// A fixed UTC instant in whole seconds. Exported timestamps therefore end in "Z" with no
// fractions, and every file kept aside while a FixedClock of this time is in effect gets the same
// name suffix.
const QDateTime kNow(QDate(2026, 12, 14), QTime(16, 53, 5), Qt::UTC);

// Builds a "clean" entry with a fresh identifier, stamped secondsAgo before kNow; the later
// arguments feed the Size, Items and Detail columns.
ActivityEntry makeEntry(const QString &title, qint64 secondsAgo = 0, qint64 bytes = 0, qint64 items = 1,
                        const QString &detail = QString())
{
    return ActivityEntry(QUuid::createUuid(), kNow.addSecs(-secondsAgo), ActivityEntry::Kind::clean, title, detail,
                         bytes, items);
}

// Whether the store reads as an empty log, whose export is the heading alone, without a word
// printed.
bool readsEmptyQuietly(const ActivityStore &store)
{
    // Capture starts before load and export so that anything either call prints is caught.
    StdoutCapture quiet;
    // An empty log must give both no entries and a CSV of the heading alone, with no newline after
    // it.
    const bool empty = store.load().isEmpty()
                       && store.exportCSV() == QStringLiteral("Timestamp,Type,Title,Detail,Items,Size");
    // The capture is finished only after both calls; any printed text makes the result false even
    // when the log read as empty.
    return quiet.finish().isEmpty() && empty;
}

// Writes a log of n entries titled "entry 0" (newest) … "entry n-1" straight to the file.
void writeLog(const QString &path, int n)
{
    QJsonArray array;
    // Entry i is made i seconds before kNow, so index order is also age order, newest first,
    // matching the store's own layout.
    for (int i = 0; i < n; ++i)
        array.append(makeEntry(QStringLiteral("entry %1").arg(i), i).toJson());
    // Written atomically and pretty-printed by QJsonDocument::toJson, bypassing the store so the
    // test controls the exact file.
    QVERIFY(Platform::Json::writeFileAtomically(path, QJsonDocument(array).toJson()));
}

// The compact JSON of one entry, as another writer might lay it out.
QByteArray entryJson(const ActivityEntry &entry)
{
    // The compact form keeps each entry on one line, so logBytes can join entries with its own
    // separator.
    return QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
}

// A log of n entries titled "entry 0" (newest) … "entry n-1", then the raw bytes of `more`
// entries (each a JSON value, "" for none).
QByteArray logBytes(int n, const QList<QByteArray> &more = {})
{
    QByteArrayList items;
    for (int i = 0; i < n; ++i)
        items << entryJson(makeEntry(QStringLiteral("entry %1").arg(i), i));
    // The extra raw values go after the numbered entries, at the oldest end; logBytes(0, {x})
    // gives "[x]".
    items << more;
    // Entries are separated by ",\n" inside a single array, one entry per line.
    return "[" + items.join(",\n") + "]";
}

// The child side of the two-process test: appends `count` entries titled "<tag> <i>".
int runAppendChild(const QString &folder, const QString &tag, int count)
{
    // Each child makes its own store on the shared folder, so the two processes are kept apart
    // only through the store's file lock.
    ActivityStore store(folder);
    for (int i = 0; i < count; ++i)
        store.append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), ActivityEntry::Kind::organise,
                                   QStringLiteral("%1 %2").arg(tag).arg(i), QString(), 0, i));
    // Returns 0 whatever the appends reported; the parent finds any loss by counting entries.
    return 0;
}

}

// Each slot builds its own TestHome, so no file state carries over from one test to the next.
class tst_ActivityStore : public QObject
{
    Q_OBJECT
private slots:
    void sharedStoreUsesTheDataFolder()
    {
        TestHome home;
        // TestHome redirects the home folder; shared() must place activity.json in the data folder
        // under it and create that folder.
        QCOMPARE(ActivityStore::shared().filePath(), home.sorvaneDataFolder() + "/activity.json");
        QVERIFY(QFileInfo(home.sorvaneDataFolder()).isDir());
    }

    void firstAppendCreatesTheFile()
    {
        TestHome home;
        // The store's folder does not exist yet, so the first append has to create it along with
        // the file.
        ActivityStore store(home.filePath("data"));
        QVERIFY(store.load().isEmpty());
        // A log that does not exist exports just the heading.
        QCOMPARE(store.exportCSV(), QStringLiteral("Timestamp,Type,Title,Detail,Items,Size"));
        const ActivityEntry entry = makeEntry("Cleaned junk");
        store.append(entry);
        const QList<ActivityEntry> entries = store.load();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().id, entry.id);
        // The written file is pretty-printed with two-space indentation: an array holding objects.
        QVERIFY(TestFiles::read(store.filePath()).startsWith("[\n  {\n    \""));
        QVERIFY(!QFileInfo::exists(store.filePath() + ".lock")); // the lock is gone once done
    }

    void newestAppendFirstAndCapped_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("lastTitle");
        // With 499 entries, one append makes 500 and nothing drops. With 500, the append pushes
        // out "entry 499", so "entry 498" becomes the last. With 3, the log grows to 4 and ends at
        // "entry 2".
        QTest::newRow("499 grows to 500") << 499 << 500 << "entry 498";
        QTest::newRow("500 stays 500, oldest gone") << 500 << 500 << "entry 498";
        QTest::newRow("few") << 3 << 4 << "entry 2";
    }
    void newestAppendFirstAndCapped()
    {
        QFETCH(int, existing);
        QFETCH(int, expected);
        QFETCH(QString, lastTitle);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        writeLog(store.filePath(), existing);
        // Older than everything in the log, and still first: the log keeps append order.
        store.append(makeEntry("newest append", 10 * 86400));
        const QList<ActivityEntry> entries = store.load();
        QCOMPARE(entries.size(), expected);
        QCOMPARE(entries.first().title, QStringLiteral("newest append"));
        // The previous newest entry moves to second place.
        QCOMPARE(entries.at(1).title, QStringLiteral("entry 0"));
        QCOMPARE(entries.last().title, lastTitle);
    }

    void clearLeavesAnEmptyArray()
    {
        TestHome home;
        ActivityStore store(home.filePath("data"));
        writeLog(store.filePath(), 5);
        store.clear();
        // Clear rewrites the file as a bare empty array rather than deleting it.
        QCOMPARE(TestFiles::read(store.filePath()), QByteArray("[]"));
        QVERIFY(store.load().isEmpty());
        QCOMPARE(store.exportCSV(), QStringLiteral("Timestamp,Type,Title,Detail,Items,Size"));
    }

    void undecodableLogReadsEmptyAndIsKeptOnWrite_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("clearInstead");
        // Starts from a decodable one-entry log and breaks it in one way per row by a text
        // replacement.
        const QByteArray good = QJsonDocument(QJsonArray{makeEntry("ok").toJson()}).toJson();
        QByteArray lowerKind = good;
        // Only the letter case of the kind's text changes here, and the row expects the log to be
        // undecodable after it.
        lowerKind.replace("Junk Clean", "junk clean");
        QByteArray fraction = good;
        // A timestamp with milliseconds is expected to make the log undecodable.
        fraction.replace("16:53:05Z", "16:53:05.250Z");
        QByteArray missing = good;
        // Renaming the itemCount member leaves the entry without a member it needs.
        missing.replace("\"itemCount\"", "\"items\"");
        QTest::newRow("not json") << QByteArray("<html>") << false;
        QTest::newRow("kind in other capitals") << lowerKind << false;
        QTest::newRow("date with fractions") << fraction << false;
        // The last two rows write through clear instead of append, so both write paths are shown
        // to keep the unreadable file aside.
        QTest::newRow("entry without a member") << missing << true;
        QTest::newRow("object instead of array") << QByteArray("{}") << true;
    }
    void undecodableLogReadsEmptyAndIsKeptOnWrite()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, clearInstead);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        QVERIFY(TestFiles::write(store.filePath(), contents));
        // Before any write, the undecodable file reads as an empty log and nothing is printed.
        QVERIFY(readsEmptyQuietly(store));

        StdoutCapture out;
        {
            // The clock is held only around the write, so the kept-aside name takes its date and
            // time from kNow.
            const FixedClock clock(kNow);
            if (clearInstead)
                store.clear();
            else
                store.append(makeEntry("after"));
        }
        const QString text = out.finish();
        const QStringList kept = QDir(home.filePath("data")).entryList({"activity.json.corrupt-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first(), QStringLiteral("activity.json.corrupt-20261214-165305")); // named by the one clock
        // The kept file holds the original bytes unchanged, so nothing of the unreadable log is
        // lost.
        QCOMPARE(TestFiles::read(home.filePath("data/" + kept.first())), contents);
        QCOMPARE(text,
                 QStringLiteral("Kept the unreadable activity log as %1\n").arg(home.filePath("data/" + kept.first())));
        // The write starts from an empty log: after append only "after" remains, after clear
        // nothing does. The unreadable contents are never merged back.
        QCOMPARE(store.load().size(), clearInstead ? 0 : 1);
    }

    // What stands at activity.json or its lock's name and is no file of ours is neither waited on
    // nor read: the log reads as empty, and a write keeps the thing at the log's name aside and
    // goes on; one at the lock's name stops the write, which is told as not made, naming it.
    void foreignThingAtTheNamesIsNeverRead_data()
    {
        // Each row places one foreign thing, either at the log's name or at the lock's name; an
        // empty text means nothing is placed there.
        QTest::addColumn<QString>("atLog");
        QTest::addColumn<QString>("atLock");
        QTest::newRow("named pipe") << "pipe"
                                    << "";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero"
                                           << "";
        QTest::newRow("link to a named pipe") << "link to a pipe"
                                              << "";
        QTest::newRow("folder") << "folder"
                                << "";
        QTest::newRow("named pipe as the lock") << ""
                                                << "pipe";
        QTest::newRow("link to /dev/zero as the lock") << ""
                                                       << "link to /dev/zero";
        QTest::newRow("large file as the lock") << ""
                                                << "file past the bound";
    }
    void foreignThingAtTheNamesIsNeverRead()
    {
        QFETCH(QString, atLog);
        QFETCH(QString, atLock);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        if (!atLog.isEmpty())
            QVERIFY(HostileFile::place(atLog, store.filePath()));
        if (!atLock.isEmpty())
            QVERIFY(HostileFile::place(atLock, store.filePath() + ".lock", 1024 * 1024));
        // A foreign log or lock must neither block a read nor make it print anything.
        QVERIFY(readsEmptyQuietly(store));

        StdoutCapture out;
        QString error;
        StoreWriteOutcome outcome = StoreWriteOutcome::failed;
        bool written = false;
        {
            const FixedClock clock(kNow);
            // append reports through its return value, an error text and an outcome; the clock
            // scope fixes the name of anything kept aside.
            written = store.append(makeEntry("after"), &error, &outcome);
        }
        const QString text = out.finish();
        // Only a foreign lock stops the write; a foreign log is moved aside and the write goes on.
        QCOMPARE(written, atLock.isEmpty());
        if (!atLock.isEmpty()) {
            QCOMPARE(outcome, StoreWriteOutcome::lockRefused);
            // The error names the lock's path, then what stands there, then which entry was not
            // recorded.
            QVERIFY2(error.startsWith("The lock cannot be used: \"" + store.filePath() + ".lock\" is "),
                     qPrintable(error));
            QVERIFY2(error.endsWith("; the entry \"after\" was not recorded."), qPrintable(error));
            QCOMPARE(text, QString());
            // The write stopped before any log file was created.
            QVERIFY(!QFileInfo::exists(store.filePath()));
            return;
        }
        QCOMPARE(outcome, StoreWriteOutcome::written);
        QCOMPARE(store.load().size(), 1);
        const QStringList kept =
            QDir(home.filePath("data")).entryList({"activity.json.corrupt-*"}, QDir::AllEntries | QDir::System);
        // The foreign log is renamed once, with the fixed clock's suffix.
        QCOMPARE(kept, atLog.isEmpty() ? QStringList() : QStringList{"activity.json.corrupt-20261214-165305"});
        QCOMPARE(text, atLog.isEmpty() ? QString()
                                       : QStringLiteral("Kept the unreadable activity log as %1\n")
                                             .arg(home.filePath("data/" + kept.first())));
    }

    // The log is read an entry at a time; what it makes of a document is what a parse of the
    // whole document would make of it.
    void readsAsTheWholeDocumentDecodes_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("entries"); // -1: does not decode
        const QByteArray one = entryJson(makeEntry("one"));
        // The title is full of quotes, brackets and braces, and a nested extra member holds "]". A
        // reader that found entry boundaries by naively counting brackets or quotes would go wrong
        // here.
        QJsonObject trickyObject = makeEntry(QStringLiteral("a \"}]\\\" {[ b")).toJson();
        trickyObject.insert("extra", QJsonObject{{"x", QJsonArray{1, QJsonObject{{"y", "]"}}}}});
        const QByteArray tricky = QJsonDocument(trickyObject).toJson(QJsonDocument::Compact);
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        QTest::newRow("empty list, spaced") << QByteArray(" \n[ \t]\r\n") << 0;
        // The three leading bytes of a UTF-8 byte order mark must not stop the read.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF[" + one + "]" << 1;
        QTest::newRow("brackets and quotes inside texts, nested extra member") << "[" + tricky + "," + one + "]" << 2;
        QTest::newRow("pretty-printed")
            << QJsonDocument(QJsonArray{makeEntry("a").toJson(), makeEntry("b").toJson()}).toJson() << 2;
        // Each row that expects -1 breaks the array's syntax or content, so decoding the whole
        // document fails.
        QTest::newRow("trailing comma") << "[" + one + ",]" << -1;
        QTest::newRow("leading comma") << "[," + one + "]" << -1;
        QTest::newRow("no comma between") << "[" + one + " " + one + "]" << -1;
        QTest::newRow("not closed") << "[" + one << -1;
        QTest::newRow("entry cut short") << "[" + one.left(one.size() - 1) << -1;
        QTest::newRow("closed twice") << "[" + one + "]]" << -1;
        QTest::newRow("text after the list") << "[" + one + "] x" << -1;
        QTest::newRow("number for an entry") << QByteArray("[1]") << -1;
        QTest::newRow("empty file") << QByteArray() << -1;
        QTest::newRow("unknown escape inside a text, taken by Qt's reader")
            << "[" + QByteArray(one).replace("\"one\"", "\"o\\qne\"") + "]" << 1;
    }
    void readsAsTheWholeDocumentDecodes()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, entries);
        // The row says what decoding the whole document gives.
        const QJsonDocument whole = QJsonDocument::fromJson(contents);
        // Anything but an array counts as undecodable (-1); otherwise a single element that fails
        // to decode turns the whole document into -1.
        int decoded = whole.isArray() ? int(whole.array().size()) : -1;
        for (const QJsonValue &value : whole.array())
            if (!ActivityEntry::fromJson(value))
                decoded = -1;
        QCOMPARE(decoded, entries);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        QVERIFY(TestFiles::write(store.filePath(), contents));
        const QList<ActivityEntry> read = store.load();
        // An undecodable document reads as no entries, so -1 is compared as 0.
        QCOMPARE(read.size(), qMax(entries, 0));
    }

    // A log another writer let grow past the cap, or past the bytes the cap's entries can need,
    // is read only as far as its newest entries; the first write keeps the whole of it aside
    // instead of dropping what was never read.
    void longLogShowsItsNewestAndIsKeptOnWrite_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("keptAside");
        // The detail alone is readLimit characters long, so this entry's JSON exceeds the byte
        // limit by itself.
        const QByteArray huge = entryJson(makeEntry("huge", 0, 0, 1, QString(ActivityStore::readLimit, u'x')));
        // Exactly maxEntries entries are read whole, so nothing is kept aside.
        QTest::newRow("exactly the cap") << logBytes(ActivityStore::maxEntries) << ActivityStore::maxEntries << false;
        QTest::newRow("four times the cap")
            << logBytes(4 * ActivityStore::maxEntries) << ActivityStore::maxEntries << true;
        // The undecodable "{}" sits past the cap and is never read, so the log counts as partial
        // rather than undecodable.
        QTest::newRow("an undecodable entry after the cap")
            << logBytes(ActivityStore::maxEntries, {"{}"}) << ActivityStore::maxEntries << true;
        // The huge entry comes third, so the two before it are shown. When it comes first nothing
        // is shown, yet the log still counts as partial.
        QTest::newRow("an entry past the byte limit") << logBytes(2, {huge}) << 2 << true;
        QTest::newRow("a first entry past the byte limit") << logBytes(0, {huge}) << 0 << true;
    }
    void longLogShowsItsNewestAndIsKeptOnWrite()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, shown);
        QFETCH(bool, keptAside);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        QVERIFY(TestFiles::write(store.filePath(), contents));
        const QList<ActivityEntry> read = store.load();
        QCOMPARE(read.size(), shown);
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).title, QStringLiteral("entry %1").arg(i));
        // partial is what makes the next write keep the whole file aside.
        QCOMPARE(store.loadWithExtent().partial, keptAside);
        QCOMPARE(store.loadWithExtent().entries.size(), shown);

        StdoutCapture out;
        {
            const FixedClock clock(kNow);
            QVERIFY(store.append(makeEntry("after")));
        }
        // After the write the log holds only what was read plus the new entry, so it is no longer
        // partial.
        QVERIFY(!store.loadWithExtent().partial);
        const QString text = out.finish();
        // The pattern matches both "corrupt" and "full" kept names, so the count also shows that
        // no corrupt copy was made.
        const QStringList kept = QDir(home.filePath("data")).entryList({"activity.json.*-*"}, QDir::Files);
        QCOMPARE(kept.size(), keptAside ? 1 : 0);
        if (keptAside) {
            QVERIFY2(kept.first().startsWith("activity.json.full-"), qPrintable(kept.first()));
            QCOMPARE(kept.first(), QStringLiteral("activity.json.full-20261214-165305"));
            QCOMPARE(TestFiles::read(home.filePath("data/" + kept.first())), contents);
            QCOMPARE(text, QStringLiteral("Kept the activity log, too long to read whole, as %1\n")
                               .arg(home.filePath("data/" + kept.first())));
        }
        const QList<ActivityEntry> after = store.load();
        // With shown = maxEntries, the append stays at maxEntries and drops the oldest entry; with
        // shown = 2, the log becomes 3.
        QCOMPARE(after.size(), qMin(shown + 1, int(ActivityStore::maxEntries)));
        QCOMPARE(after.first().title, QStringLiteral("after"));
        if (shown > 0)
            QCOMPARE(after.at(1).title, QStringLiteral("entry 0"));

        // The log now holds what was read: the next write has nothing more to keep.
        QVERIFY(store.append(makeEntry("later")));
        QCOMPARE(QDir(home.filePath("data")).entryList({"activity.json.*-*"}, QDir::Files).size(), kept.size());
    }

    // A lock held by a program that is stuck (stopped) is never passed by, however long it was
    // held, nor is another user's lock that cannot be read: the log keeps what it held and the
    // caller hears which entry was not recorded, and whether it can be written once the lock is
    // free.
    void aLockNotHadKeepsTheEntryOut_data()
    {
        QTest::addColumn<QString>("holder"); // "stopped", "unreadable"
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("clearInstead");
        QTest::addColumn<QString>("error"); // "%1": the lock's path
        QTest::addColumn<StoreWriteOutcome>("outcome");
        // Shared message for the appending rows; the clearing row's message speaks of the log
        // instead of an entry.
        const QString tooLong = "Another program kept \"%1\" for too long; the entry \"lost\" was not recorded.";
        QTest::newRow("held past the bound") << "stopped" << 0 << false << tooLong << StoreWriteOutcome::lockBusy;
        // An hour-old lock must meet the same refusal as a fresh one.
        QTest::newRow("held past the stale age")
            << "stopped" << 3600 << false << tooLong << StoreWriteOutcome::lockBusy;
        QTest::newRow("held past the bound, clearing")
            << "stopped" << 0 << true << "Another program kept \"%1\" for too long; the log was not cleared."
            << StoreWriteOutcome::lockBusy;
        QTest::newRow("another user's, unreadable")
            << "unreadable" << 0 << false
            << "The lock cannot be used: Cannot read \"%1\": Permission denied; the entry \"lost\" was not recorded."
            << StoreWriteOutcome::lockRefused;
    }
    void aLockNotHadKeepsTheEntryOut()
    {
        QFETCH(QString, holder);
        QFETCH(int, ageSeconds);
        QFETCH(bool, clearInstead);
        QFETCH(QString, error);
        QFETCH(StoreWriteOutcome, outcome);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        writeLog(store.filePath(), 3);
        const QByteArray before = TestFiles::read(store.filePath());
        const QString lock = store.filePath() + ".lock";

        std::unique_ptr<StoppedHolder> stopped;
        std::unique_ptr<PermissionsEnforced> enforced;
        if (holder == "stopped") {
            stopped = std::make_unique<StoppedHolder>(StoppedHolder::Lock::lockFile, lock);
            // The holder must own the lock before the write, or the test could pass for another
            // reason; whyNot() explains a failed setup.
            QVERIFY2(stopped->isHolding(), qPrintable(stopped->whyNot()));
        } else {
            QVERIFY(UnreadableSettings::place(holder, lock, enforced));
            // Where permissions are not enforced, the lock would stay readable, so the row is
            // skipped.
            if (!enforced->isActive())
                QSKIP("permissions cannot be enforced here");
            // Where a second account exists, the lock is handed to it, so it really is another
            // user's.
            if (const auto other = SecondUser::find())
                QVERIFY(other->give(lock));
        }
        if (ageSeconds > 0) {
            // Backdates the lock's modification time by ageSeconds.
            QFile lockFile(lock);
            QVERIFY(lockFile.open(QIODevice::ReadWrite));
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                         QFileDevice::FileModificationTime));
        }
        // The bound passes on the waits' own clock.
        Platform::LockWait::setForTesting(200, {}, true);
        // The guard resets the lock-wait settings even when a check below returns early.
        const auto restore = qScopeGuard([] { Platform::LockWait::setForTesting(0); });
        QString told;
        StoreWriteOutcome how = StoreWriteOutcome::written;
        // clear takes one more pointer argument here, which is left null.
        const bool written = clearInstead ? store.clear(&told, nullptr, &how)
                                          : store.append(makeEntry("lost"), &told, &how);
        // The enforced permissions are lifted as soon as the write has been tried.
        enforced.reset();
        QVERIFY(!written);
        // The expected message is filled in with the lock's path.
        QCOMPARE(told, error.arg(lock));
        QCOMPARE(how, outcome);
        // The log's bytes are identical to those before the attempt.
        QCOMPARE(TestFiles::read(store.filePath()), before);
    }

    void removedFolderFailsSilently()
    {
        TestHome home;
        ActivityStore store(home.filePath("data"));
        // The folder is removed after the store was made, so the store has to cope with its folder
        // vanishing between construction and write.
        QVERIFY(QDir(home.filePath("data")).removeRecursively());
        StdoutCapture out;
        QElapsedTimer timer;
        timer.start();
        store.append(makeEntry("lost"));
        store.clear();
        QVERIFY(timer.elapsed() < 5000); // no waiting for a lock that can never be made
        QCOMPARE(out.finish(), QString());
        // Neither write recreated the folder.
        QVERIFY(!QFileInfo::exists(home.filePath("data")));
        QVERIFY(store.load().isEmpty());
    }

    // A write that cannot complete leaves every entry in place and tells the caller.
    void failedWriteKeepsTheEntries_data()
    {
        QTest::addColumn<FullDisk::Kind>("kind");
        QTest::addColumn<bool>("clearInstead");
        QTest::newRow("append, every write fails") << FullDisk::Kind::failingWrites << false;
        QTest::newRow("clear, every write fails") << FullDisk::Kind::failingWrites << true;
        QTest::newRow("append, small disk filled") << FullDisk::Kind::smallDiskFilled << false;
        QTest::newRow("clear, small disk filled") << FullDisk::Kind::smallDiskFilled << true;
    }
    void failedWriteKeepsTheEntries()
    {
        QFETCH(FullDisk::Kind, kind);
        QFETCH(bool, clearInstead);
        TestHome home;
        // FullDisk gives a folder where writes fail, either every write or once a small disk is
        // filled; where that cannot be set up, the test is skipped.
        FullDisk disk(kind);
        if (!disk.isAvailable())
            QSKIP(qPrintable(disk.whyNot()));
        const QString folder = disk.folder(home.filePath("data"));
        ActivityStore store(folder);
        // The log is written before the disk is filled, so there are entries to lose.
        writeLog(store.filePath(), 3);
        const QByteArray before = TestFiles::read(store.filePath());

        // Writes fail only from this point on.
        QVERIFY(disk.fill());
        StdoutCapture out;
        QString error;
        const bool written = clearInstead ? store.clear(&error) : store.append(makeEntry("lost"), &error);
        // The failure reaches the caller through the error text; nothing is printed.
        QCOMPARE(out.finish(), QString());
        QVERIFY(!written);
        // The error carries the system's text for a full disk.
        QVERIFY2(error.contains("No space left on device"), qPrintable(error));
        QCOMPARE(TestFiles::read(store.filePath()), before);
        QCOMPARE(store.load().size(), 3);
        // Hidden is included so that a leftover temporary or lock file, even one whose name starts
        // with a dot, would show up; only the log may remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"activity.json"});
    }

    void csvRows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("items");
        QTest::addColumn<QString>("row"); // after the timestamp and type fields
        // Sizes use decimal units: 1500000 bytes shows as "1.5 MB", and 12000 as "12 KB" in the
        // next test.
        QTest::newRow("plain") << "Cleaned junk"
                               << "3 caches" << 1500000LL << 3LL << "Cleaned junk,3 caches,3,1.5 MB";
        // Commas are replaced by semicolons instead of quoting. A zero size leaves the Size field
        // empty, while 0 items still prints.
        QTest::newRow("commas become semicolons") << "a, b,c"
                                                  << "x,y" << 0LL << 0LL << "a; b;c,x;y,0,";
        // A field holding a quote is quoted with its quotes doubled. One byte reads "1 byte", and
        // an empty detail gives an empty field.
        QTest::newRow("quotes doubled") << "the \"big\" one"
                                        << "" << 1LL << 1LL << "\"the \"\"big\"\" one\",,1,1 byte";
        // Line breaks keep the field whole by quoting. The negative item count prints as it is,
        // while the negative size gives an empty field.
        QTest::newRow("line break stays inside quotes")
            << "two\nlines"
            << "cr\rhere" << -4LL << -3LL << "\"two\nlines\",\"cr\rhere\",-3,";
        // Fields starting with =, +, - or @ get a leading apostrophe, and quoting then applies to
        // the result as usual.
        QTest::newRow("formula =") << "=HYPERLINK(\"x\")"
                                   << "+1" << 0LL << 1LL << "\"'=HYPERLINK(\"\"x\"\")\",'+1,1,";
        QTest::newRow("formula - and @") << "-2"
                                         << "@SUM(A1)" << 0LL << 1LL << "'-2,'@SUM(A1),1,";
        // Only a sign in the first character adds the apostrophe.
        QTest::newRow("sign later is fine") << "a=b"
                                            << "x-1" << 0LL << 1LL << "a=b,x-1,1,";
    }
    void csvRows()
    {
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(qint64, bytes);
        QFETCH(qint64, items);
        QFETCH(QString, row);
        TestHome home;
        ActivityStore store(home.filePath("data"));
        store.append(
            ActivityEntry(QUuid::createUuid(), kNow, ActivityEntry::Kind::appRemove, title, detail, bytes, items));
        // Each row starts with the timestamp in seconds with "Z", then the kind's name, here "App
        // Removed" for appRemove.
        QCOMPARE(store.exportCSV(), "Timestamp,Type,Title,Detail,Items,Size\n2026-12-14T16:53:05Z,App Removed," + row);
    }

    void csvHasOneLinePerEntryInFileOrder()
    {
        TestHome home;
        ActivityStore store(home.filePath("data"));
        store.append(ActivityEntry(QUuid::createUuid(), kNow, ActivityEntry::Kind::backup, "Backup completed",
                                   "12 files", 12000, 12));
        store.append(ActivityEntry(QUuid::createUuid(), kNow.addDays(-1), ActivityEntry::Kind::organise,
                                   "Organised Downloads", "", 0, 4));
        // The second append is a day older yet comes first: the export follows the file's order,
        // newest append first, not the timestamps.
        QCOMPARE(store.exportCSV(), QStringLiteral("Timestamp,Type,Title,Detail,Items,Size\n"
                                                   "2026-12-13T16:53:05Z,Organise,Organised Downloads,,4,\n"
                                                   "2026-12-14T16:53:05Z,Backup,Backup completed,12 files,12,12 KB"));
    }

    void twoProcessesLoseNoEntry()
    {
        TestHome home;
        // Both children and the parent use this folder, each through a store of its own.
        const QString folder = home.filePath("shared");
        ActivityStore store(folder);
        const int perProcess = 200;
        QList<QProcess *> children;
        for (const QString &tag : {QStringLiteral("cli"), QStringLiteral("app")}) {
            auto *child = new QProcess(this);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The children run this executable in its --append-child mode, which main handles
            // before QTest starts.
            child->start(QCoreApplication::applicationFilePath(),
                         {"--append-child", folder, tag, QString::number(perProcess)});
            children.append(child);
        }
        for (QProcess *child : children) {
            // Each child gets up to two minutes to finish.
            QVERIFY(child->waitForFinished(120000));
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
            delete child;
        }
        const QList<ActivityEntry> entries = store.load();
        QCOMPARE(entries.size(), 2 * perProcess);
        QSet<QUuid> ids;
        // Starts above the largest itemCount (199) so each tag's first entry passes. Every later
        // one must have a smaller count, such as 199 then 198, so each writer's entries stay
        // newest first.
        QHash<QString, qint64> lastSeen{{"cli", perProcess}, {"app", perProcess}};
        for (const ActivityEntry &entry : entries) {
            ids.insert(entry.id);
            const QString tag = entry.title.section(' ', 0, 0);
            QVERIFY(entry.itemCount < lastSeen.value(tag)); // each writer's own order, newest first
            lastSeen[tag] = entry.itemCount;
        }
        // Distinct identifiers together with the full count of 400 show that no entry was lost or
        // written twice.
        QCOMPARE(ids.size(), 2 * perProcess);
    }
};

int main(int argc, char **argv)
{
    // An argc of 5 means the program, the flag, the folder, the tag and the count; anything else
    // runs the tests.
    if (argc == 5 && qstrcmp(argv[1], "--append-child") == 0) {
        QCoreApplication app(argc, argv);
        return runAppendChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    // qExec receives the full command line, so QTest's usual options apply.
    tst_ActivityStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ActivityStore.moc"
