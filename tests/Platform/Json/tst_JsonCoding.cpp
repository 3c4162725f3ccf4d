/*
 * Checks the JSON coding helpers: the text forms of dates, UUIDs and URLs, pretty encoding and
 * piecewise writing, cutting one text array out of a document, parsing with messages,
 * ObjectReader's fault reports, and atomic file writes. Most tests are data driven: each _data
 * slot adds named rows that QFETCH hands to the slot of the same name. TrickleDevice lets the
 * stream form of withoutTextArray be compared with the byte-array form on the same input. TestHome
 * gives the file tests a scratch folder.
 */
#include "Platform/Json/JsonCoding.h"
#include "TestHome.h"

#include <QDir>
#include <QIODevice>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cstring>

using namespace Platform::Json;

namespace {

// Hands out a few bytes per read, so that every token of a document falls across pieces.
class TrickleDevice : public QIODevice
{
public:
    // Opening in the constructor makes the device readable at once. The Unbuffered flag keeps
    // QIODevice from filling its own buffer, so each read reaches readData with the caller's size.
    explicit TrickleDevice(const QByteArray &bytes) : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Being sequential, the device offers no size or seeking, so a reader must take it as a
    // stream.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Never more than three bytes, and never past the end. For example, 10 bytes come out as
        // 3, 3, 3, 1, and then 0 once all are handed out.
        const qint64 n = std::min<qint64>({maxSize, 3, m_bytes.size() - m_at});
        std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    // The device is opened read only, so any write reports failure with -1.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    // Offset of the next byte to hand out. It only grows by what readData returns, so it stays
    // within m_bytes.
    qint64 m_at = 0;
};

}

class tst_JsonCoding : public QObject
{
    Q_OBJECT
private slots:
    // The fraction row shows that milliseconds are dropped, so 05.999 still writes :05. An invalid
    // date writes the empty string.
    void dateTextIsWholeSecondUtc_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        const QDate day(2026, 12, 14);
        QTest::newRow("utc") << QDateTime(day, QTime(16, 53, 5), Qt::UTC) << "2026-12-14T16:53:05Z";
        QTest::newRow("fraction cut, not rounded")
            << QDateTime(day, QTime(16, 53, 5, 999), Qt::UTC) << "2026-12-14T16:53:05Z";
        // 00:30 at an offset of +3600 seconds is one hour ahead of UTC, so it writes as 23:30 on
        // the previous day.
        QTest::newRow("offset converted to utc")
            << QDateTime(day, QTime(0, 30), QTimeZone(3600)) << "2026-12-13T23:30:00Z";
        QTest::newRow("invalid") << QDateTime() << "";
    }
    void dateTextIsWholeSecondUtc()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(dateText(date), text);
    }

    // Only a full date and time to the second with a zone of Z, ±hh:mm or ±hhmm is accepted.
    // Fractions, a missing zone, a space for T, out-of-range fields and bare numbers are refused.
    void parseDateAcceptsOnlyInternetDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: must fail
        const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0, 0), Qt::UTC);
        QTest::newRow("zulu") << "2026-12-14T12:00:00Z" << noon;
        // 13:00 at +01:00 is 12:00 UTC, the same instant as noon.
        QTest::newRow("positive offset") << "2026-12-14T13:00:00+01:00" << noon;
        // 07:00 at -05:00 is 07:00 plus five hours, which is 12:00 UTC.
        QTest::newRow("negative offset no colon") << "2026-12-14T07:00:00-0500" << noon;
        QTest::newRow("fractions") << "2026-12-14T12:00:00.5Z" << QDateTime();
        QTest::newRow("no zone") << "2026-12-14T12:00:00" << QDateTime();
        QTest::newRow("date only") << "2026-12-14" << QDateTime();
        QTest::newRow("space for T") << "2026-12-14 12:00:00Z" << QDateTime();
        QTest::newRow("month 13") << "2026-13-14T12:00:00Z" << QDateTime();
        QTest::newRow("hour 24") << "2026-12-14T24:00:00Z" << QDateTime();
        QTest::newRow("offset hour 24") << "2026-12-14T12:00:00+24:00" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("epoch number") << "1765713600" << QDateTime();
    }
    void parseDateAcceptsOnlyInternetDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = parseDate(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            // QDateTime equality compares instants, so an offset time would pass the line above.
            // This line separately requires the result to be converted to UTC.
            QCOMPARE(parsed->timeSpec(), Qt::UTC);
        }
    }

    void uuidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Only the bare 8-4-4-4-12 hex form is accepted, in either case. Braces, missing hyphens,
        // a wrong length and non-hex digits are refused.
        QTest::newRow("upper") << "6F9619FF-8B86-D011-B42D-00C04FC964FF" << true;
        QTest::newRow("lower") << "6f9619ff-8b86-d011-b42d-00c04fc964ff" << true;
        QTest::newRow("braces") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << false;
        QTest::newRow("no hyphens") << "6F9619FF8B86D011B42D00C04FC964FF" << false;
        QTest::newRow("short") << "6F9619FF-8B86-D011-B42D-00C04FC964F" << false;
        QTest::newRow("not hex") << "6F9619FF-8B86-D011-B42D-00C04FC964FG" << false;
        QTest::newRow("empty") << "" << false;
    }
    void uuidText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto id = parseUuid(text);
        QCOMPARE(id.has_value(), valid);
        if (id)
            QCOMPARE(Platform::Json::uuidText(*id), text.toUpper()); // written upper case, 36 chars
    }

    void urlTextRoundTrips_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("text");
        // urlText percent-encodes a space as %20, each UTF-8 byte of a non-ASCII letter, and % and
        // # themselves, the last as %25 and %23. Left raw, # would begin a fragment.
        QTest::newRow("folder") << QUrl::fromLocalFile("/Users/me/Documents/") << "file:///Users/me/Documents/";
        QTest::newRow("space and accent")
            << QUrl::fromLocalFile("/Volumes/My Drive/Café") << "file:///Volumes/My%20Drive/Caf%C3%A9";
        QTest::newRow("percent and hash") << QUrl::fromLocalFile("/tmp/100% #1") << "file:///tmp/100%25%20%231";
    }
    void urlTextRoundTrips()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, text);
        QCOMPARE(urlText(url), text);
        const auto back = parseUrl(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, url);
        // The local path is compared as well, so the decoded text must give back the same file
        // name, not just an equal QUrl.
        QCOMPARE(back->toLocalFile(), url.toLocalFile());
    }

    void parseUrlRefusesUnparseableText_data()
    {
        QTest::addColumn<QString>("text");
        // The rows cover empty text, an unclosed bracketed host, and a % not followed by two hex
        // digits.
        QTest::newRow("empty") << "";
        QTest::newRow("bad host") << "http://[not-ipv6/";
        QTest::newRow("bad percent") << "file:///tmp/%zz";
    }
    void parseUrlRefusesUnparseableText()
    {
        QFETCH(QString, text);
        QVERIFY(!parseUrl(text).has_value());
    }

    void encodePrettyWritesPlatformStyle()
    {
        // The QJsonValue() member must be written as null.
        QJsonObject inner{{"b", true}, {"a", QJsonValue()}};
        QJsonObject object{
            {"path", "/Users/me"},
            {"quote", "say \"hi\"\\\n\t\x01"},
            {"big", qint64(9007199254740993LL)},
            {"neg", -3},
            {"half", 0.5},
            {"list", QJsonArray{1, "x"}},
            {"empty", QJsonArray()},
            {"none", QJsonObject()},
            {"inner", inner},
            {"word", QString::fromUtf8("Café ✓")},
        };
        const QByteArray expected = "{\n"
                                    "  \"big\" : 9007199254740993,\n"
                                    "  \"empty\" : [],\n"
                                    "  \"half\" : 0.5,\n"
                                    "  \"inner\" : {\n"
                                    "    \"a\" : null,\n"
                                    "    \"b\" : true\n"
                                    "  },\n"
                                    "  \"list\" : [\n"
                                    "    1,\n"
                                    "    \"x\"\n"
                                    "  ],\n"
                                    "  \"neg\" : -3,\n"
                                    "  \"none\" : {},\n"
                                    "  \"path\" : \"\\/Users\\/me\",\n"
                                    "  \"quote\" : \"say \\\"hi\\\"\\\\\\n\\t\\u0001\",\n"
                                    "  \"word\" : \"Caf\xC3\xA9 \xE2\x9C\x93\"\n"
                                    "}";
        QCOMPARE(encodePretty(QJsonDocument(object), true), expected);
        // What we write, Qt's own reader takes back unchanged.
        QCOMPARE(QJsonDocument::fromJson(expected).object(), object);
        // An empty top-level array writes as [] with no line break or indentation.
        QCOMPARE(encodePretty(QJsonDocument(QJsonArray()), false), QByteArray("[]"));
    }

    // Texts written straight from a list read exactly as if they had been in the document.
    void textListMemberWritesWhatTheDocumentWould_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("sortKeys");
        QTest::newRow("none") << QStringList() << true;
        QTest::newRow("plain") << QStringList{"Skip a: Not a regular file", "Skip b: denied"} << false;
        QTest::newRow("escapes") << QStringList{"say \"hi\"", "a/b\\c", "tab\there\nnext\x01\x1f"} << true;
        QTest::newRow("beyond ASCII") << QStringList{QString::fromUtf8("Café ✓ 𝄞 ok"), QString::fromUtf8("日本/語")}
                                      << true;
        // Unpaired UTF-16 halves. Whatever encodePretty writes for them inside the real array, the
        // list path must write the same.
        QTest::newRow("lone surrogates") << QStringList{QStringView(u"a\xD800"
                                                                    "b")
                                                            .toString(),
                                                        QStringView(u"\xDC00"
                                                                    "z\xD83D")
                                                            .toString()}
                                         << false;
    }
    void textListMemberWritesWhatTheDocumentWould()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, sortKeys);
        // The top level also has its own "errors" member. Only the one under lastReport may be
        // filled, so the path must be followed from the root and not matched by key name alone.
        const QJsonObject report{{"b", 1}, {"errors", QJsonArray::fromStringList(texts)}, {"z", "/"}};
        const QJsonObject top{{"a", QJsonArray{"x"}}, {"lastReport", report}, {"errors", "not this one"}};
        // The placeholder keeps every other member of report but holds an empty array where the
        // texts go. encodePretty must write the list into that spot.
        QJsonObject placeholder = report;
        placeholder.insert("errors", QJsonArray());
        QJsonObject withPlaceholder = top;
        withPlaceholder.insert("lastReport", placeholder);

        const QByteArray expected = encodePretty(QJsonValue(top), sortKeys);
        QCOMPARE(encodePretty(QJsonValue(withPlaceholder), sortKeys, {{"lastReport", "errors"}, &texts}), expected);
        // A one-key path names a member of the top object itself.
        QCOMPARE(encodePretty(QJsonValue(report), sortKeys, {{"errors"}, &texts}),
                 encodePretty(QJsonValue(report), sortKeys));
    }

    // Written a piece at a time, a large document is the very text encodePretty() gives, and a
    // piece that cannot be written ends the writing.
    void writePrettyGivesTheSameTextInPieces()
    {
        QStringList texts;
        // Five thousand texts make the output large enough that the writer hands it over in more
        // than two pieces.
        for (int i = 0; i < 5000; ++i)
            texts << QString::fromUtf8("Skip caf\u00e9 %1/\"x\": Not a regular file").arg(i);
        QJsonObject report{{"errors", QJsonArray()}, {"id", "A"}};
        const QJsonObject top{{"lastReport", report}, {"list", QJsonArray{1, 2}}};
        const TextListMember member{{"lastReport", "errors"}, &texts};
        const QByteArray whole = encodePretty(QJsonValue(top), false, member);

        QList<QByteArray> pieces;
        // The sink returns true to ask for more pieces. The joined pieces must equal
        // encodePretty's text exactly.
        QVERIFY(writePretty(QJsonValue(top), false, member, [&](QByteArrayView piece) {
            pieces << piece.toByteArray();
            return true;
        }));
        QVERIFY(pieces.size() > 2);
        QCOMPARE(pieces.join(), whole);

        int calls = 0;
        // The sink accepts the first piece and refuses the second. writePretty then reports
        // failure and calls the sink no further, so calls stops at 2.
        QVERIFY(!writePretty(QJsonValue(top), false, member, [&](QByteArrayView) { return ++calls < 2; }));
        QCOMPARE(calls, 2);
    }

    // The cut is made only where it is sure; wherever it is made, the rest reads as the whole
    // document would with the array emptied.
    void withoutTextArrayCutsOnlyPlainTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("cut");
        // The surrounding document has a decoy "errors" inside the array under "a". The "id"
        // string holds ], \" and }, so only a reader that tracks strings and nesting finds the
        // real end of the array.
        const auto doc = [](const QByteArray &errors) {
            return "{ \"a\" : [1, {\"errors\" : 2}], \"lastReport\" : {\"errors\" : " + errors
                   + ", \"id\" : \"x]\\\"}\"}, \"z\":null }";
        };
        // A cut is made only for a well-formed array of plain strings with valid escapes and valid
        // UTF-8, at the path given. Each refusing row is named for the one thing that stops it.
        QTest::newRow("plain texts") << doc("[\"Skip a: denied\", \"b\"]") << true;
        QTest::newRow("empty") << doc("[ ]") << true;
        QTest::newRow("escapes") << doc("[\"\\\"q\\\" \\\\ \\/ \\b\\f\\n\\r\\t \\u00e9 \\uFFFE\"]") << true;
        QTest::newRow("UTF-8") << doc("[\"Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF\"]") << true;
        QTest::newRow("compact") << QByteArray("{\"lastReport\":{\"errors\":[\"a\",\"b\"]}}") << true;
        QTest::newRow("member missing") << QByteArray("{\"lastReport\":{\"id\":1}}") << false;
        QTest::newRow("report not an object") << QByteArray("{\"lastReport\":[{\"errors\":[]}]}") << false;
        QTest::newRow("not an array") << doc("\"none\"") << false;
        QTest::newRow("a number among texts") << doc("[\"a\", 7]") << false;
        QTest::newRow("raw control character") << doc("[\"a\x01\"]") << false;
        QTest::newRow("unknown escape") << doc("[\"\\x\"]") << false;
        QTest::newRow("escaped surrogate") << doc("[\"\\ud83d\\ude00\"]") << false;
        QTest::newRow("overlong UTF-8") << doc("[\"\xC0\xAF\"]") << false;
        QTest::newRow("UTF-8 surrogate") << doc("[\"\xED\xA0\x80\"]") << false;
        QTest::newRow("beyond U+10FFFF") << doc("[\"\xF4\x90\x80\x80\"]") << false;
        QTest::newRow("cut short UTF-8") << doc("[\"\xE2\x82\"]") << false;
        QTest::newRow("report given twice")
            << QByteArray("{\"lastReport\":{\"errors\":[]},\"lastReport\":{\"errors\":[\"a\"]}}") << false;
        QTest::newRow("key with an escape") << QByteArray("{\"lastRep\\u006frt\":{\"errors\":[\"a\"]}}") << false;
        QTest::newRow("unterminated") << QByteArray("{\"lastReport\":{\"errors\":[\"a\"") << false;
        QTest::newRow("trailing bytes") << QByteArray("{\"lastReport\":{\"errors\":[\"a\"]}} x") << false;
        QTest::newRow("top-level array") << QByteArray("[{\"lastReport\":{\"errors\":[\"a\"]}}]") << false;
    }
    void withoutTextArrayCutsOnlyPlainTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, cut);
        // rest holds the document with the array emptied, or nothing when no cut is made.
        const std::optional<QByteArray> rest = withoutTextArray(json, {"lastReport", "errors"});
        QCOMPARE(rest.has_value(), cut);
        // Read a few bytes at a time, with every piece shown as it is read, the same comes out.
        TrickleDevice trickle(json);
        QByteArray seen;
        // The stream form, fed three bytes per read, must give the same result. It reports each
        // piece it reads to the callback.
        QCOMPARE(withoutTextArray(trickle, {"lastReport", "errors"}, [&](QByteArrayView piece) { seen += piece; }),
                 rest);
        // When a cut is made, every byte read is reported, in order. When none is made, reading
        // may stop early, so seen is not checked.
        if (cut)
            QCOMPARE(seen, json);
        if (!cut)
            return;
        // The expected result is the whole document, parsed, with lastReport.errors replaced by an
        // empty array. rest must parse to exactly that.
        const auto whole = parseDocument(json);
        QVERIFY(whole);
        QJsonObject expected = whole->object();
        QJsonObject report = expected.value("lastReport").toObject();
        report.insert("errors", QJsonArray());
        expected.insert("lastReport", report);
        const auto left = parseDocument(*rest);
        // On failure the unparseable rest is printed.
        QVERIFY2(left, rest->constData());
        QCOMPARE(left->object(), expected);
    }

    void parseDocumentExplainsFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("messageStart");
        // Empty input gets its own message. Truncated text and text that is not JSON share the
        // invalid-JSON message.
        QTest::newRow("empty") << QByteArray() << "The data is empty";
        QTest::newRow("truncated") << QByteArray("{\"a\": [1, ") << "The data is not valid JSON";
        QTest::newRow("not json") << QByteArray("hello") << "The data is not valid JSON";
    }
    void parseDocumentExplainsFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, messageStart);
        QString error;
        // The error is filled through the out-parameter whenever parsing fails.
        QVERIFY(!parseDocument(bytes, &error).has_value());
        QVERIFY2(error.startsWith(messageStart), qPrintable(error));
    }

    // ObjectReader names a faulty member by its dotted path under the label given to the reader,
    // such as "top.n", and names a list item by index, such as "top.l[1]". Members it is not asked
    // for are ignored.
    void readerReportsFirstFault_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("messagePart"); // empty: decodes
        const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
        QTest::newRow("all present, extra ignored") << "{" + id + ",\"n\":5,\"s\":\"x\",\"l\":[\"a\"],\"extra\":1}"
                                                    << "";
        // An integral double such as 5.0 counts as an integer. 5.5 and the string "5" do not.
        QTest::newRow("integral double accepted") << "{" + id + ",\"n\":5.0,\"s\":\"x\",\"l\":[]}"
                                                  << "";
        QTest::newRow("missing") << "{" + id + ",\"s\":\"x\",\"l\":[]}"
                                 << "\"top.n\" is missing";
        QTest::newRow("null") << "{" + id + ",\"n\":null,\"s\":\"x\",\"l\":[]}"
                              << "\"top.n\" is null";
        QTest::newRow("fraction") << "{" + id + ",\"n\":5.5,\"s\":\"x\",\"l\":[]}"
                                  << "\"top.n\" is not an integer";
        QTest::newRow("string for number") << "{" + id + ",\"n\":\"5\",\"s\":\"x\",\"l\":[]}"
                                           << "\"top.n\" is not an integer";
        QTest::newRow("number for string") << "{" + id + ",\"n\":5,\"s\":1,\"l\":[]}"
                                           << "\"top.s\" is not a string";
        QTest::newRow("list item") << "{" + id + ",\"n\":5,\"s\":\"x\",\"l\":[\"a\",2]}"
                                   << "\"top.l[1]\" is not a string";
        QTest::newRow("bad uuid") << QByteArray("{\"id\":\"nope\",\"n\":5,\"s\":\"x\",\"l\":[]}") << "not a UUID";
        QTest::newRow("not an object") << QByteArray("[1]") << "Expected a JSON object";
    }
    void readerReportsFirstFault()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, messagePart);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // A top-level array is handed over as an array value, so the reader reports that it
        // expected an object.
        ObjectReader r(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), "top");
        // Every read is made even after a fault. ok() and error() are checked only at the end.
        r.uuid("id");
        const qint64 n = r.integer("n");
        r.string("s");
        r.stringList("l");
        QCOMPARE(r.ok(), messagePart.isEmpty());
        if (messagePart.isEmpty())
            QCOMPARE(n, 5);
        else
            QVERIFY2(r.error().contains(messagePart), qPrintable(r.error()));
    }

    // The second, shorter write must replace the whole file, leaving no tail of the first.
    void writeFileAtomicallyReplacesWholeFile()
    {
        TestHome home;
        const QString path = home.filePath("data/file.json");
        QVERIFY(TestFiles::makeDir(home.filePath("data")));
        QVERIFY(writeFileAtomically(path, "first version, longer"));
        QVERIFY(writeFileAtomically(path, "second"));
        QCOMPARE(TestFiles::read(path), QByteArray("second"));
        // Nothing of the temporary file stays behind.
        QCOMPARE(QDir(home.filePath("data")).entryList(QDir::Files | QDir::Hidden), QStringList{"file.json"});
    }

    // With the parent folder missing the write fails, the message names the target path, and the
    // folder is not created.
    void writeFileAtomicallyNeverMakesTheFolder()
    {
        TestHome home;
        const QString path = home.filePath("gone/file.json");
        const Platform::Result<> written = writeFileAtomically(path, "x");
        QVERIFY(!written);
        QVERIFY(written.text().contains("gone/file.json"));
        QVERIFY(!QFileInfo::exists(home.filePath("gone")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_JsonCoding)
#include "tst_JsonCoding.moc"
