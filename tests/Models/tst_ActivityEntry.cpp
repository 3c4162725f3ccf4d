/*
 * Tests ActivityEntry's kind table, its byte and relative-time wording, and its JSON encoding and
 * decoding against the fixed moment kNow. Most cases build entries through entryAt, which changes
 * only the timestamp and byte count, so each data row varies one thing. relativeTimeBoundaries
 * checks both the form given an explicit now and the form that reads the shared clock, stopped at
 * kNow by a FixedClock held in scope. decodeFailures edits one member of a valid encoding through
 * withMember and expects the error text to name that member.
 */
#include "Models/ActivityEntry.h"
#include "Platform/Json/JsonCoding.h"

#include "FixedClock.h"
#include "JsonMember.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// A whole-second UTC moment: jsonRoundTrip adds 750 ms and still expects the decoded timestamp to
// equal kNow.
const QDateTime kNow(QDate(2026, 12, 14), QTime(16, 53, 5), Qt::UTC);
// Written in upper case, the form jsonRoundTrip expects in the encoding; the lower-case form is
// used as input in unknownMembersAndLowerCaseIdsAreRead.
const QUuid kId = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

ActivityEntry entryAt(const QDateTime &when, qint64 bytes = 0)
{
    // Every entry made here shares kId, kind clean, the same texts and an item count of 3.
    return ActivityEntry(kId, when, ActivityEntry::Kind::clean, "Cleaned junk", "3 caches", bytes, 3);
}
}

class tst_ActivityEntry : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<ActivityEntry::Kind>("kind");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        // Each row ties a kind to its raw text, icon name and colour; the raw text is also what
        // the JSON "kind" member holds.
        QTest::newRow("backup") << ActivityEntry::Kind::backup << "Backup"
                                << "arrow.clockwise.circle.fill"
                                << "blue";
        QTest::newRow("clean") << ActivityEntry::Kind::clean << "Junk Clean"
                               << "trash.fill"
                               << "orange";
        QTest::newRow("organise") << ActivityEntry::Kind::organise << "Organise"
                                  << "folder.badge.gearshape"
                                  << "teal";
        QTest::newRow("appRemove") << ActivityEntry::Kind::appRemove << "App Removed"
                                   << "app.badge.minus"
                                   << "purple";
        QTest::newRow("scan") << ActivityEntry::Kind::scan << "Full Scan"
                              << "magnifyingglass.circle.fill"
                              << "green";
    }
    void kinds()
    {
        QFETCH(ActivityEntry::Kind, kind);
        QFETCH(QString, raw);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        QCOMPARE(ActivityEntry::rawValue(kind), raw);
        QCOMPARE(ActivityEntry::icon(kind), icon);
        QCOMPARE(ActivityEntry::color(kind), color);
        QCOMPARE(ActivityEntry::kindFromRawValue(raw), std::optional<ActivityEntry::Kind>(kind));
        // Parsing is case-sensitive: "backup" and "junk clean" are refused, as every raw value has
        // a capital letter.
        QVERIFY(!ActivityEntry::kindFromRawValue(raw.toLower()));
    }

    void allCasesInDeclarationOrder()
    {
        using K = ActivityEntry::Kind;
        // The order is part of the contract, not just the set of kinds.
        QCOMPARE(ActivityEntry::allCases(), (QList<K>{K::backup, K::clean, K::organise, K::appRemove, K::scan}));
    }

    void formattedBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero and negative counts both give empty text; one byte is singular, and 1,500,000 bytes
        // reads as "1.5 MB".
        QTest::newRow("none") << 0LL << "";
        QTest::newRow("negative") << -5LL << "";
        QTest::newRow("one byte") << 1LL << "1 byte";
        QTest::newRow("megabytes") << 1500000LL << "1.5 MB";
    }
    void formattedBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(entryAt(kNow, bytes).formattedBytes(), text);
    }

    void relativeTimeBoundaries_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        const qint64 hour = 3600, day = 86400;
        // The rows come in pairs that straddle each change of unit. For example, 2 days less 1 s
        // still reads "Yesterday", and 7 days switches to the plain date seven days before kNow. A
        // time in the future reads "Just now".
        QTest::newRow("59 s") << 59LL << "Just now";
        QTest::newRow("60 s") << 60LL << "1m ago";
        QTest::newRow("hour less 1 s") << hour - 1 << "59m ago";
        QTest::newRow("hour") << hour << "1h ago";
        QTest::newRow("day less 1 s") << day - 1 << "23h ago";
        QTest::newRow("day") << day << "Yesterday";
        QTest::newRow("two days less 1 s") << 2 * day - 1 << "Yesterday";
        QTest::newRow("two days") << 2 * day << "2 days ago";
        QTest::newRow("seven days less 1 s") << 7 * day - 1 << "6 days ago";
        QTest::newRow("seven days") << 7 * day << "Dec 7, 2026";
        QTest::newRow("an hour ahead") << -hour << "Just now";
    }
    void relativeTimeBoundaries()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // kNow.addSecs(-secondsAgo) places the entry that many seconds before kNow; 3599 s reads
        // "59m ago", so partial minutes are dropped rather than rounded.
        QCOMPARE(entryAt(kNow.addSecs(-secondsAgo)).relativeTime(kNow), text);
        // Without a time given, the age is the one clock's: a test that stops it sees it stopped.
        const FixedClock clock(kNow);
        QCOMPARE(entryAt(kNow.addSecs(-secondsAgo)).relativeTime(), text);
    }

    void jsonRoundTrip()
    {
        // The 12-digit byte count, the item count of -1 and the "/" in the detail must all survive
        // the round trip unchanged.
        const ActivityEntry entry(kId, kNow.addMSecs(750), ActivityEntry::Kind::appRemove, "Removed Foo.app",
                                  "with 2 leftovers / caches", 123456789012LL, -1);
        const QByteArray text = Platform::Json::encodePretty(QJsonDocument(entry.toJson()), false);
        // The searches rely on the pretty form's "key" : "value" spacing; the timestamp shows no
        // fractional seconds although the entry had 750 ms.
        QVERIFY(text.contains("\"kind\" : \"App Removed\""));
        QVERIFY(text.contains("\"timestamp\" : \"2026-12-14T16:53:05Z\""));
        QVERIFY(text.contains("\"id\" : \"6F9619FF-8B86-D011-B42D-00C04FC964FF\""));
        const auto back = ActivityEntry::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(back->id, entry.id);
        // Compared with kNow, not entry.timestamp, since the milliseconds are not kept.
        QCOMPARE(back->timestamp, kNow);
        QCOMPARE(back->kind, entry.kind);
        QCOMPARE(back->title, entry.title);
        QCOMPARE(back->detail, entry.detail);
        QCOMPARE(back->bytesAffected, entry.bytesAffected);
        QCOMPARE(back->itemCount, entry.itemCount);
    }

    void unknownMembersAndLowerCaseIdsAreRead()
    {
        QJsonObject json = entryAt(kNow).toJson();
        // A lower-case id must decode to the same kId, and the extra "source" member must be
        // ignored rather than refused.
        json.insert("id", "6f9619ff-8b86-d011-b42d-00c04fc964ff");
        json.insert("source", "cli");
        const auto entry = ActivityEntry::fromJson(json);
        QVERIFY(entry);
        QCOMPARE(entry->id, kId);
        QCOMPARE(entry->title, QStringLiteral("Cleaned junk"));
    }

    void decodeFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the member
        // Lower-case or unknown kinds, timestamps with fractions or no zone, ids not in UUID form,
        // and byte counts written as text are all refused.
        QTest::newRow("kind in lower case") << "kind" << QJsonValue("backup");
        QTest::newRow("kind unknown") << "kind" << QJsonValue("Restore");
        QTest::newRow("timestamp with fractions") << "timestamp" << QJsonValue("2026-12-14T16:53:05.120Z");
        QTest::newRow("timestamp without zone") << "timestamp" << QJsonValue("2026-12-14T16:53:05");
        QTest::newRow("id not a uuid") << "id" << QJsonValue("entry-1");
        QTest::newRow("detail missing") << "detail" << QJsonValue(QJsonValue::Undefined);
        // A default QJsonValue is null, so a member that is present but null fails as well as one
        // that is removed.
        QTest::newRow("itemCount null") << "itemCount" << QJsonValue();
        QTest::newRow("bytes as text") << "bytesAffected" << QJsonValue("12");
    }
    void decodeFailures()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const QJsonObject json = withMember(entryAt(kNow).toJson(), key, value);
        QString error;
        QVERIFY(!ActivityEntry::fromJson(json, &error));
        // The failure message prints the actual error text when it does not name the key.
        QVERIFY2(error.contains(key), qPrintable(error));
    }
};

// A test runner that needs no GUI application.
QTEST_GUILESS_MAIN(tst_ActivityEntry)
#include "tst_ActivityEntry.moc"
