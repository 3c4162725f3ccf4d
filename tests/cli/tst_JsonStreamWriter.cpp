/*
 * Checks that JSON built piece by piece through JsonStreamWriter comes out on standard output byte
 * for byte as Platform::Json::encodePretty(value, true) followed by one newline. writeValue walks
 * a QJsonValue recursively and feeds the writer the calls a command would make, and streamed wraps
 * the writer's whole life in a StdoutCapture, calling finish before the writer goes out of scope
 * and flushing CliIO before reading the capture. The data rows cover empty containers at every
 * depth, a command-like listing, texts and keys that need escaping, and 64-bit extremes; a
 * separate test streams a listing long enough to be handed on in many pieces.
 */
#include "JsonStreamWriter.h"
#include "StdoutCapture.h"

#include "CliIO.h"
#include "Platform/Json/JsonCoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

namespace {

// Writes `value` through the writer the way a command would: members in sorted key order.
void writeValue(JsonStreamWriter &json, const QJsonValue &value)
{
    // Keys are sorted with QString's ordering, which compares UTF-16 code units, so in the "sort
    // closely" row "Items" (capital I) comes before "a/b", and "item" before "itemCount" before
    // "items" (a shorter prefix first, then 'C' before 's').
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        json.beginObject();
        for (const QString &key : keys) {
            json.key(key);
            writeValue(json, object.value(key));
        }
        json.endObject();
    } else if (value.isArray()) {
        json.beginArray();
        for (const QJsonValue &element : value.toArray())
            writeValue(json, element);
        json.endArray();
    } else if (value.isString()) {
        json.value(value.toString());
    } else {
        // Everything that is not an object, array or string goes through toInteger, so the data
        // rows hold only whole numbers here.
        json.value(value.toInteger());
    }
}

// What the writer puts on standard output for `value`.
QByteArray streamed(const QJsonValue &value)
{
    // The capture is made before the writer and outlives it: the inner scope ends the writer after
    // finish(), and only then is CliIO flushed and the captured bytes read.
    StdoutCapture captured;
    {
        JsonStreamWriter json;
        writeValue(json, value);
        json.finish();
    }
    // Without this flush, output still held by CliIO would be missing from written() and the
    // comparison would see a short text.
    CliIO::flush();
    return captured.written();
}

}

// The streamed form must be printJson's form byte for byte, whatever the nesting and the texts.
class tst_JsonStreamWriter : public QObject
{
    Q_OBJECT

private slots:
    void sameAsPrintJson_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("empty object") << QJsonValue(QJsonObject());
        QTest::newRow("empty array") << QJsonValue(QJsonArray());
        // Empty arrays and objects as members, as elements and nested two deep, where a writer
        // must not leave stray separators or line breaks.
        QTest::newRow("empties inside") << QJsonValue(
            QJsonObject{{"a", QJsonArray()},
                        {"b", QJsonObject()},
                        {"c", QJsonArray{QJsonArray(), QJsonObject(), QJsonArray{QJsonArray()}}},
                        {"d", QJsonArray{QJsonObject{{"e", QJsonArray()}}}}});
        const QJsonArray items{QJsonObject{{"bytes", 10}, {"name", "a.log"}, {"path", "/h/Library/Logs/a.log"}},
                               QJsonObject{{"bytes", 2}, {"name", "b"}, {"path", "/h/Library/Logs/b"}}};
        QTest::newRow("the junk object's shape")
            << QJsonValue(QJsonObject{{"categories", QJsonArray{QJsonObject{{"bytes", 12},
                                                                            {"id", "userLogs"},
                                                                            {"itemCount", 2},
                                                                            {"items", items},
                                                                            {"size", "12 bytes"},
                                                                            {"title", "Log Files"}}}},
                                      {"totalBytes", 12},
                                      {"totalSize", "12 bytes"}});
        // Quotes, backslashes, slashes, tab, newline, carriage return, BEL and ESC, characters
        // beyond ASCII including one outside the Basic Multilingual Plane, an empty string, and
        // the two line and paragraph separators.
        QTest::newRow("texts that need escaping")
            << QJsonValue(QJsonArray{QStringLiteral("a \"quoted\" name"), QStringLiteral("back\\slash/and/slashes"),
                                     QStringLiteral("tab\tnew\nline\rbell\a\x1b[2J"), QStringLiteral("ünïcødé ✓ 😀"),
                                     QString(), QStringLiteral("\u2028\u2029")});
        // 2^31 does not fit a 32-bit int, and 2^53 + 1 is the first integer a double cannot hold
        // exactly, so a writer that passed numbers through int or double would differ from the
        // expected bytes.
        QTest::newRow("whole numbers of every size")
            << QJsonValue(QJsonArray{0, -1, qint64(1) << 31, (qint64(1) << 53) + 1, std::numeric_limits<qint64>::max(),
                                     std::numeric_limits<qint64>::min()});
        QTest::newRow("keys that need escaping and sort closely") << QJsonValue(QJsonObject{
            {"itemCount", 1}, {"items", QJsonArray{1}}, {"item", "x"}, {"Items", 2}, {"a/b", "c"}, {"k\"ey", "v"}});
    }
    void sameAsPrintJson()
    {
        QFETCH(QJsonValue, value);
        // The expected form ends in exactly one newline after the pretty-printed value.
        QCOMPARE(streamed(value), Platform::Json::encodePretty(value, true) + '\n');
    }

    // Output is handed on in pieces: a long listing comes out whole and in order.
    void longOutputComesOutWhole()
    {
        QJsonArray items;
        // 20000 objects make an output far longer than one piece, so a lost, repeated or reordered
        // piece shows up as a mismatch.
        for (int i = 0; i < 20000; ++i)
            items.append(QJsonObject{{"bytes", i}, {"name", QStringLiteral("item%1").arg(i)}});
        const QJsonValue value(QJsonObject{{"items", items}});
        QCOMPARE(streamed(value), Platform::Json::encodePretty(value, true) + '\n');
    }
};

QTEST_GUILESS_MAIN(tst_JsonStreamWriter)
#include "tst_JsonStreamWriter.moc"
