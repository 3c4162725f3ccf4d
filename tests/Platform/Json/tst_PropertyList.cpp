/*
 * Tests that property lists written in XML or binary form read back as the same dictionary, and
 * that damaged, hostile or oversized input is turned away. Helpers in the anonymous namespace
 * build bad input by hand: binary arrays nested many levels deep, XML arrays nested many levels
 * deep, long flat XML arrays, and small binary files whose objects are shared by many references.
 * `roundTrips` writes `sampleDictionary()` to a temporary file and reads it back. `rejects` writes
 * raw bytes to a file and expects `readPropertyListDictionary` to return nothing. Later slots
 * check long arrays, input within the bounds, paths that are not regular files, and every prefix
 * or single-byte corruption.
 */
#include "Platform/Json/PropertyList.h"

#include "BinaryPropertyList.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Platform::PropertyListFormat;

namespace {

// Covers every value kind the reader must keep apart: text, signed integers, a real, a boolean, a
// UTC date, bytes holding a zero byte, a nested list and map, and non-ASCII text.
QVariantMap sampleDictionary()
{
    return {
        {"CFBundleName", "Pixel Editor"},
        {"CFBundleIdentifier", "com.example.pixel"},
        {"Count", qint64(42)},
        {"Negative", qint64(-7)},
        {"Ratio", 2.5},
        {"Enabled", true},
        {"Added", QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15), Qt::UTC)},
        {"Blob", QByteArray("\x00\x01\x02", 3)},
        {"Types", QVariantList{"public.image", QVariantMap{{"Nested", "yes"}}}},
        {"Unicode", QString::fromUtf8("Caf\xc3\xa9 \xe2\x80\x94 \xe6\x97\xa5")},
    };
}

// A binary property list whose top array holds an array holding an array... `depth` deep,
// the shape a hostile file would use to exhaust a recursive reader.
QByteArray deeplyNestedBinary(int depth)
{
    // Every object is one array marker plus a two-byte reference, so object i starts at offset 8 +
    // 3*i. For depth 3 that gives offsets 8, 11 and 14: objects 0 and 1 each refer to the next
    // object, and object 2 is an empty array.
    QByteArray body("bplist00");
    QList<int> offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.append(body.size());
        if (i + 1 < depth) {
            body.append(char(0xA1));
            body.append(char((i + 1) >> 8));
            body.append(char((i + 1) & 0xFF));
        } else {
            body.append(char(0xA0));
        }
    }
    // For depth 20000 the largest offset is 8 + 3*19999 = 60005, so every entry fits in the two
    // bytes the trailer declares.
    const int tableOffset = body.size();
    for (int offset : offsets) {
        body.append(char(offset >> 8));
        body.append(char(offset & 0xFF));
    }
    // Builds the 32-byte bplist00 trailer: offset and reference widths at bytes 6 and 7, then
    // three big-endian 64-bit fields for the object count, the top object (0) and the start of the
    // offset table.
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset width
    trailer[7] = 2; // reference width
    auto put64 = [&](int at, quint64 value) {
        for (int i = 0; i < 8; ++i)
            trailer[at + i] = char((value >> (8 * (7 - i))) & 0xFF);
    };
    put64(8, quint64(depth));
    put64(16, 0);
    put64(24, quint64(tableOffset));
    return body + trailer;
}

// An ordinary-looking top dictionary whose "Payload" is `payload`, built by `build` in `plist`.
template <class Build>
QByteArray dictionaryHolding(Build build)
{
    // `build` adds its objects to the same `plist` and returns the index of the payload, which the
    // top dictionary then pairs with "Payload".
    BinaryPropertyList plist;
    const int idKey = plist.addText("CFBundleIdentifier");
    const int id = plist.addText("com.example.bomb");
    const int payloadKey = plist.addText("Payload");
    const int payload = build(plist);
    const int top = plist.addDictionary({idKey, payloadKey}, {id, payload});
    return plist.bytes(top);
}

// Holds `count` booleans inside the array, plus the array itself and its dictionary, so passing
// the bound as `count` puts the total just over it.
QByteArray xmlArrayOfTrue(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Payload</key><array>";
    for (int i = 0; i < count; ++i)
        xml += "<true/>";
    return xml + "</array></dict></plist>";
}

QByteArray deeplyNestedXml(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>k</key>";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    xml += "</dict></plist>\n";
    return xml;
}

} // namespace

class tst_PropertyList : public QObject
{
    Q_OBJECT
private slots:
    void roundTrips_data()
    {
        QTest::addColumn<PropertyListFormat>("format");
        QTest::newRow("xml") << PropertyListFormat::xml;
        QTest::newRow("binary") << PropertyListFormat::binary;
    }
    void roundTrips()
    {
        QFETCH(PropertyListFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath("Info.plist");
        QVERIFY(Platform::writePropertyList(path, sampleDictionary(), format));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the binary form starts with the eight-byte magic, so the comparison holds in both
        // rows.
        QCOMPARE(file.read(8) == "bplist00", format == PropertyListFormat::binary);

        const std::optional<QVariantMap> read = Platform::readPropertyListDictionary(path);
        QVERIFY(read);
        const QVariantMap expected = sampleDictionary();
        QCOMPARE(read->keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // "Types" is checked piece by piece: its list size, its text entry, and the value
            // inside its nested map.
            if (it.key() == "Types") {
                const QVariantList list = read->value("Types").toList();
                QCOMPARE(list.size(), 2);
                QCOMPARE(list[0].toString(), QStringLiteral("public.image"));
                QCOMPARE(list[1].toMap().value("Nested").toString(), QStringLiteral("yes"));
            } else {
                QCOMPARE(read->value(it.key()), it.value());
            }
        }
        // The name must come back as text, not just as something that compares equal to it.
        QCOMPARE(read->value("CFBundleName").typeId(), int(QMetaType::QString));
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray xml = Platform::serializePropertyList(sampleDictionary(), PropertyListFormat::xml);
        const QByteArray bin = Platform::serializePropertyList(sampleDictionary(), PropertyListFormat::binary);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a property list\n");
        QTest::newRow("binary magic only") << QByteArray("bplist00");
        QTest::newRow("truncated xml") << xml.left(xml.size() / 2);
        // The last ten bytes lie inside the 32-byte trailer, so the reader loses its table offset.
        QTest::newRow("truncated binary") << bin.left(bin.size() - 10);
        QTest::newRow("top level is an array")
            << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>");
        QTest::newRow("xml nested too deep") << deeplyNestedXml(100000);
        QTest::newRow("binary nested too deep") << deeplyNestedBinary(20000);
        // A four-character key is swapped for four bytes of the same length, so every offset in
        // the file stays valid and only the NUL can cause the rejection.
        QByteArray nulKey = Platform::serializePropertyList({{"KeyQ", "v"}}, PropertyListFormat::binary);
        nulKey.replace("KeyQ", QByteArray("Key\0", 4));
        QTest::newRow("binary key holding a NUL") << nulKey;
        QTest::newRow("xml key holding a NUL reference") << QByteArray(
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a&#x00;b</key><string>v</string></dict></plist>");
        // Small files that unfold into more values than any real property list holds: the
        // reader builds a copy of an object for every reference to it.
        QTest::newRow("binary: one array referred to many times") << dictionaryHolding([](BinaryPropertyList &p) {
            // If each reference were copied, 50 references to an array of 20000 references would
            // unfold to about 1,000,000 values from a file of a few tens of kilobytes.
            const int value = p.addTrue();
            const int inner = p.addRepeatedArray(value, 20000);
            return p.addRepeatedArray(inner, 50);
        });
        // Here the large array is used 50 times as a dictionary key rather than as an array
        // element.
        QTest::newRow("binary: keys referring to one large array") << dictionaryHolding([](BinaryPropertyList &p) {
            const int value = p.addTrue();
            const int inner = p.addRepeatedArray(value, 20000);
            QList<int> keys, values;
            for (int i = 0; i < 50; ++i) {
                keys << inner;
                values << value;
            }
            return p.addDictionary(keys, values);
        });
        QTest::newRow("binary: one flat array of more values than the bound") << dictionaryHolding(
            [](BinaryPropertyList &p) { return p.addRepeatedArray(p.addTrue(), Platform::kMaxPropertyListObjects); });
        QTest::newRow("xml: more elements than the bound") << xmlArrayOfTrue(Platform::kMaxPropertyListObjects);
        QByteArray oversized = xml;
        // The name's text alone is as long as the byte cap, so the whole file is over it.
        oversized.replace("Pixel Editor", QByteArray(Platform::kMaxPropertyListBytes, 'x'));
        QTest::newRow("larger than the cap") << oversized;
    }
    void rejects()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("Info.plist");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Every row must read as no dictionary at all, not as a partial one.
        QVERIFY(!Platform::readPropertyListDictionary(path));
    }

    // A long array, in either encoding, comes back whole and in its order: the binary one is
    // read item after item (reaching each by its index would cost the square of its length).
    void longArrayReadWholeInOrder_data()
    {
        QTest::addColumn<PropertyListFormat>("format");
        QTest::newRow("xml") << PropertyListFormat::xml;
        QTest::newRow("binary") << PropertyListFormat::binary;
    }
    void longArrayReadWholeInOrder()
    {
        QFETCH(PropertyListFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath("Info.plist");
        QVariantList values;
        // Sixty thousand distinct texts, so any dropped or reordered item changes the comparison.
        for (int i = 0; i < 60000; ++i)
            values << QStringLiteral("v%1").arg(i);
        QVERIFY(Platform::writePropertyList(path, {{"CFBundleName", "Long"}, {"Values", values}}, format));
        const std::optional<QVariantMap> read = Platform::readPropertyListDictionary(path);
        QVERIFY(read);
        QCOMPARE(read->value("Values").toList(), values);
    }

    void acceptsModestNesting()
    {
        // Writers share equal values: many references to one text are no expansion.
        QVariantList same;
        // Five thousand equal texts in one list; the reader must accept this because they are
        // equal values, not an expansion attack.
        for (int i = 0; i < 5000; ++i)
            same.append(QStringLiteral("public.data"));
        const QByteArray shared = Platform::serializePropertyList({{"Types", same}}, PropertyListFormat::binary);
        const std::optional<QVariant> read = Platform::parsePropertyList(shared);
        QVERIFY(read);
        QCOMPARE(read->toMap().value("Types").toList().size(), 5000);

        // Twenty levels of nesting are well within what the reader must accept in either form.
        QVERIFY(Platform::parsePropertyList(deeplyNestedBinary(20)));
        QVERIFY(Platform::parsePropertyList(deeplyNestedXml(20)));

        // Large, but within the bound, in either form.
        const int within = Platform::kMaxPropertyListObjects - 100;
        const QByteArray flat =
            dictionaryHolding([&](BinaryPropertyList &p) { return p.addRepeatedArray(p.addTrue(), within); });
        std::optional<QVariant> large = Platform::parsePropertyList(flat);
        QVERIFY(large);
        QCOMPARE(large->toMap().value("Payload").toList().size(), within);
        large = Platform::parsePropertyList(xmlArrayOfTrue(within));
        QVERIFY(large);
        QCOMPARE(large->toMap().value("Payload").toList().size(), within);
    }

    void missingFileFolderOrPipe()
    {
        QTemporaryDir dir;
        // A missing file and a folder (`dir.path()` itself) both read as nothing.
        QVERIFY(!Platform::readPropertyListDictionary(dir.filePath("absent.plist")));
        QVERIFY(!Platform::readPropertyListDictionary(dir.path()));
        // A named pipe would never deliver an end of file: it must not even be opened.
        const QString pipe = dir.filePath("Info.plist");
        // mkfifo returns 0 only when the pipe was made, so the read that follows really does meet
        // a pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(!Platform::readPropertyListDictionary(pipe));
    }

    // Every prefix and every single-byte corruption of a real file must come back as a value
    // or as nothing, never as a crash.
    void survivesDamagedBinary()
    {
        const QByteArray bin = Platform::serializePropertyList(sampleDictionary(), PropertyListFormat::binary);
        // The results are discarded: the test fails only if parsing crashes or hangs.
        for (int length = 0; length < bin.size(); ++length)
            Platform::parsePropertyList(bin.left(length));
        for (int at = 0; at < bin.size(); ++at) {
            // Each byte is set in turn to zero, all ones, and two mixed values, which can change
            // markers, lengths and reference widths.
            for (char value : {char(0x00), char(0xFF), char(0x0F), char(0x7F)}) {
                QByteArray damaged = bin;
                damaged[at] = value;
                Platform::parsePropertyList(damaged);
            }
        }
    }
    void survivesDamagedXml()
    {
        const QByteArray xml = Platform::serializePropertyList(sampleDictionary(), PropertyListFormat::xml);
        // Steps of three and two keep the XML loops shorter while still cutting through tags,
        // entities and text.
        for (int length = 0; length < xml.size(); length += 3)
            Platform::parsePropertyList(xml.left(length));
        for (int at = 0; at < xml.size(); at += 2) {
            QByteArray damaged = xml;
            // A stray '<' opens a bogus tag wherever it lands, breaking the element structure.
            damaged[at] = '<';
            Platform::parsePropertyList(damaged);
        }
    }
};

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_PropertyList)
#include "tst_PropertyList.moc"
