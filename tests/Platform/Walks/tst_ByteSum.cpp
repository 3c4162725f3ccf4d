/*
 * Checks that ByteSum adds 64-bit byte counts without wrapping. A sum past either end of the
 * qint64 range stops at that end. A total over a list of sizes counts negative sizes as zero.
 */
#include "Platform/Walks/ByteSum.h"

#include <QTest>

#include <limits>

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
}

class tst_ByteSum : public QObject
{
    Q_OBJECT
private slots:
    void add_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("sum");
        QTest::newRow("plain") << qint64(5) << qint64(7) << qint64(12);
        QTest::newRow("a negative part") << qint64(5) << qint64(-7) << qint64(-2);
        QTest::newRow("up to the top exactly") << kMax - 1 << qint64(1) << kMax;
        // kMax + 1 would wrap to kMin, so the expected result stays at kMax instead.
        QTest::newRow("one past the top") << kMax << qint64(1) << kMax;
        QTest::newRow("far past the top") << kMax << kMax << kMax;
        QTest::newRow("one past the bottom") << kMin << qint64(-1) << kMin;
        QTest::newRow("far past the bottom") << kMin << kMin << kMin;
        // No overflow happens here, since kMax + kMin is exactly -1, and clamping must not step in
        // when the signs differ.
        QTest::newRow("the two ends meet") << kMax << kMin << qint64(-1);
        QTest::newRow("down from the top") << kMax << qint64(-10) << kMax - 10;
    }
    void add()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, sum);
        QCOMPARE(ByteSum::add(a, b), sum);
        // Each row also runs with the operands swapped, so clamping must hold on whichever side
        // overflows.
        QCOMPARE(ByteSum::add(b, a), sum);
    }

    void ofSizes_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<qint64>("total");
        QTest::newRow("none") << QList<qint64>{} << qint64(0);
        QTest::newRow("plain") << QList<qint64>{1, 2, 3} << qint64(6);
        // The expected 15 is 10 + 5, because -4 and kMin add nothing.
        QTest::newRow("below 0 counts as none") << QList<qint64>{10, -4, kMin, 5} << qint64(15);
        QTest::newRow("past the top") << QList<qint64>{kMax / 2, kMax / 2, kMax / 2} << kMax;
        // Once the total sits at kMax, the -10 still counts as zero and does not pull the total
        // back down.
        QTest::newRow("past the top, then below 0") << QList<qint64>{kMax, 1, -10} << kMax;
    }
    void ofSizes()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(qint64, total);
        QCOMPARE(ByteSum::ofSizes(sizes, [](qint64 size) { return size; }), total);
    }
};

QTEST_GUILESS_MAIN(tst_ByteSum)
#include "tst_ByteSum.moc"
