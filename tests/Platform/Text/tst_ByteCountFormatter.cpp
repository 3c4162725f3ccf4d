/*
 * Checks formatByteCount against a table of counts, and checks that longestByteCountTexts offers a
 * widest sample for every kind of text it can give. The table shows decimal units of 1000, whole
 * kilobytes, one decimal for megabytes and two from gigabytes up, trailing zeros dropped, the sign
 * kept, and the singular for a count of one.
 */
#include "Platform/Text/ByteCountFormatter.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <limits>

class tst_ByteCountFormatter : public QObject
{
    Q_OBJECT
private slots:
    void formats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero is spelled out in kilobytes rather than given as 0 bytes.
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("one byte") << qint64(1) << "1 byte";
        QTest::newRow("two bytes") << qint64(2) << "2 bytes";
        QTest::newRow("just under a kilobyte") << qint64(999) << "999 bytes";
        QTest::newRow("one kilobyte") << qint64(1000) << "1 KB";
        QTest::newRow("kilobytes round half up") << qint64(1500) << "2 KB";
        QTest::newRow("kilobytes round down") << qint64(1499) << "1 KB";
        // 999,600 bytes round to 1000 KB, which carries over into 1 MB.
        QTest::newRow("carries into megabytes") << qint64(999'600) << "1 MB";
        QTest::newRow("one and a half megabytes") << qint64(1'500'000) << "1.5 MB";
        QTest::newRow("megabytes one decimal") << qint64(12'345'678) << "12.3 MB";
        QTest::newRow("whole megabytes drop zero") << qint64(2'000'000) << "2 MB";
        QTest::newRow("gigabytes two decimals") << qint64(1'234'567'890) << "1.23 GB";
        QTest::newRow("whole gigabytes") << qint64(2'000'000'000) << "2 GB";
        QTest::newRow("trailing zero dropped") << qint64(1'500'000'000) << "1.5 GB";
        QTest::newRow("terabytes") << qint64(3'210'000'000'000) << "3.21 TB";
        QTest::newRow("negative") << qint64(-1'500'000) << "-1.5 MB";
        QTest::newRow("negative byte") << qint64(-1) << "-1 byte";
        // This count has no positive counterpart in qint64, yet it still formats like its
        // magnitude.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-9.22 EB";
    }
    void formats()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(Platform::formatByteCount(bytes), text);
    }

    // A room kept for the longest texts holds every count's text: for each text there is a
    // longest one of the same words with at least as many digits, and a point where it has one.
    void longestTextsCoverEveryCount()
    {
        const QStringList longest = Platform::longestByteCountTexts();
        // Digits and dots are stripped, leaving sign, spaces and unit words, so 1.5 MB becomes "
        // MB".
        auto words = [](QString text) { return text.remove(QRegularExpression("[0-9.]")); };
        auto digits = [](const QString &text) {
            return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        };
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        QList<qint64> counts{0, most};
        // Each leading value sits near a rounding edge where the digit count or unit can change;
        // the inner loop multiplies it by every power of ten that keeps it within qint64.
        for (const qint64 leading : {1, 5, 9, 95, 99, 999, 9'994, 9'995, 99'949, 99'994, 999'499, 999'949, 999'994})
            for (qint64 scale = 1; leading <= most / scale; scale *= 10) {
                counts << leading * scale;
                // Stops before scale times ten would overflow qint64.
                if (scale > most / 10)
                    break;
            }
        for (const qint64 count : std::as_const(counts)) {
            const QString text = Platform::formatByteCount(count);
            const bool covered = std::any_of(longest.begin(), longest.end(), [&](const QString &room) {
                // A sample covers a text when the words match, it has at least as many digits, and
                // it has a point whenever the text does.
                return words(room) == words(text) && digits(room) >= digits(text)
                       && (!text.contains(u'.') || room.contains(u'.'));
            });
            QVERIFY2(covered, qPrintable(QString("%1 gives \"%2\"").arg(count).arg(text)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ByteCountFormatter)
#include "tst_ByteCountFormatter.moc"
