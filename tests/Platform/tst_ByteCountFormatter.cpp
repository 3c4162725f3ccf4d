/*
 * Checks Platform::formatByteCount against a table of byte counts and the exact text each must
 * produce, with formats() fetching one row at a time and comparing.
 */
#include "Platform/ByteCountFormatter.h"

#include <QTest>

class tst_ByteCountFormatter : public QObject
{
    Q_OBJECT
private slots:
    void formats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero reads "Zero KB" rather than "0 bytes", while 1 and 2 take the singular and plural
        // word.
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("one byte") << qint64(1) << "1 byte";
        QTest::newRow("two bytes") << qint64(2) << "2 bytes";
        QTest::newRow("just under a kilobyte") << qint64(999) << "999 bytes";
        // Units step by 1000, not 1024, and kilobytes are whole numbers rounded half up: 1500
        // gives 2 KB, 1499 gives 1 KB.
        QTest::newRow("one kilobyte") << qint64(1000) << "1 KB";
        QTest::newRow("kilobytes round half up") << qint64(1500) << "2 KB";
        QTest::newRow("kilobytes round down") << qint64(1499) << "1 KB";
        // Rounding can cross into the next unit: 999,600 bytes is 999.6 KB, which rounds to 1000
        // KB and must read "1 MB".
        QTest::newRow("carries into megabytes") << qint64(999'600) << "1 MB";
        QTest::newRow("one and a half megabytes") << qint64(1'500'000) << "1.5 MB";
        // Megabytes keep one decimal (12.345678 becomes 12.3), gigabytes and above two, and a
        // trailing zero is dropped.
        QTest::newRow("megabytes one decimal") << qint64(12'345'678) << "12.3 MB";
        QTest::newRow("whole megabytes drop zero") << qint64(2'000'000) << "2 MB";
        QTest::newRow("gigabytes two decimals") << qint64(1'234'567'890) << "1.23 GB";
        QTest::newRow("whole gigabytes") << qint64(2'000'000'000) << "2 GB";
        QTest::newRow("trailing zero dropped") << qint64(1'500'000'000) << "1.5 GB";
        QTest::newRow("terabytes") << qint64(3'210'000'000'000) << "3.21 TB";
        QTest::newRow("negative") << qint64(-1'500'000) << "-1.5 MB";
        QTest::newRow("negative byte") << qint64(-1) << "-1 byte";
        // The smallest qint64 is -9,223,372,036,854,775,808, whose magnitude is one more than the
        // largest qint64; at two decimals that is "-9.22 EB".
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-9.22 EB";
    }
    void formats()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(Platform::formatByteCount(bytes), text);
    }
};

QTEST_GUILESS_MAIN(tst_ByteCountFormatter)
#include "tst_ByteCountFormatter.moc"
