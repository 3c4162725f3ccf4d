/*
 * Tests TreemapLayout::layout and TreemapLayout::adjacent with Qt Test data-driven cases. nodesOf
 * turns a list of byte sizes into FolderSizeNode children and sumOf gives their total. tiles()
 * checks each returned tile's child index, rectangle and colour index against a table. The random
 * test checks rules over seeded inputs instead: each child appears at most once, tiles stay in the
 * field and never overlap, touching tiles differ in colour, and tiles come largest first. The last
 * test feeds sizes whose sum passes the qint64 range through ByteSum and expects the field still
 * shared out evenly.
 */
#include "Views/Storage/TreemapLayout.h"

#include "Platform/Walks/ByteSum.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

using Tile = TreemapLayout::Tile;

namespace {

// Each node is named by its index and gets a local-file URL under /f/; the final flag is true for
// even indices only.
QList<FolderSizeNode> nodesOf(const QList<qint64> &sizes)
{
    QList<FolderSizeNode> nodes;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        nodes.append(FolderSizeNode(QString::number(i), QUrl::fromLocalFile("/f/" + QString::number(i)), sizes.at(i),
                                    i % 2 == 0));
    return nodes;
}

// Used when a row's total is -1; the sizes in these tests stay far below the qint64 limit, so the
// plain sum holds.
qint64 sumOf(const QList<qint64> &sizes)
{
    qint64 total = 0;
    for (qint64 s : sizes)
        total += s;
    return total;
}

// An expected tile: which child (by its index in the input), where, and its colour.
struct Expected
{
    // Index into the unsorted input list, so a row can check that layout reorders children by
    // size.
    qsizetype node;
    QRectF rect;
    int color;
};

}

// Lets QTest::addColumn and QFETCH carry the expected tiles as test data.
Q_DECLARE_METATYPE(QList<Expected>)

class tst_TreemapLayout : public QObject
{
    Q_OBJECT

private slots:
    void tiles_data();
    void tiles();
    void adjacency_data();
    void adjacency();
    void randomLevelsTileWithoutOverlapAndColourNeighboursApart_data();
    void randomLevelsTileWithoutOverlapAndColourNeighboursApart();
    void sizesBeyondSixtyFourBitsStillDivideTheField();
};

void tst_TreemapLayout::tiles_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<qint64>("total"); // -1: the sum of the sizes
    QTest::addColumn<QSizeF>("field");
    QTest::addColumn<QList<Expected>>("expected");

    // Worked case for "50 30 20": 50% of 400x300 is a 200x300 column, and the remaining 200x300
    // splits 30:20 into heights 180 and 120. For "40 30 20 10", 70% gives a 280-wide column whose
    // height splits 40:30 into 171.43 and 128.57.
    const QSizeF field(400, 300);
    QTest::newRow("no children") << QList<qint64>{} << qint64(-1) << field << QList<Expected>{};
    QTest::newRow("only zero-sized children") << QList<qint64>{0, 0} << qint64(-1) << field << QList<Expected>{};
    QTest::newRow("total below 1") << QList<qint64>{5} << qint64(0) << field << QList<Expected>{};
    QTest::newRow("one child") << QList<qint64>{7} << qint64(-1) << field << QList<Expected>{{0, {0, 0, 400, 300}, 0}};
    QTest::newRow("two equal children keep their order")
        << QList<qint64>{10, 10} << qint64(-1) << field
        << QList<Expected>{{0, {0, 0, 200, 300}, 0}, {1, {200, 0, 200, 300}, 1}};
    QTest::newRow("50 30 20") << QList<qint64>{50, 30, 20} << qint64(-1) << field
                              << QList<Expected>{{0, {0, 0, 200, 300}, 0},
                                                 {1, {200, 0, 200, 180}, 1},
                                                 {2, {200, 180, 200, 120}, 2}};
    QTest::newRow("input order does not matter, sizes do")
        << QList<qint64>{20, 50, 30} << qint64(-1) << field
        << QList<Expected>{{1, {0, 0, 200, 300}, 0}, {2, {200, 0, 200, 180}, 1}, {0, {200, 180, 200, 120}, 2}};
    QTest::newRow("40 30 20 10") << QList<qint64>{40, 30, 20, 10} << qint64(-1) << field
                                 << QList<Expected>{{0, {0, 0, 280, 171.43}, 0},
                                                    {1, {0, 171.43, 280, 128.57}, 1},
                                                    {2, {280, 0, 120, 200}, 2},
                                                    {3, {280, 200, 120, 100}, 0}};
    QTest::newRow("eight children of one byte")
        << QList<qint64>(8, 1) << qint64(-1) << field
        << QList<Expected>{{0, {0, 0, 100, 150}, 0},     {1, {100, 0, 100, 150}, 1},  {2, {0, 150, 100, 150}, 1},
                           {3, {100, 150, 100, 150}, 0}, {4, {200, 0, 100, 150}, 0},  {5, {300, 0, 100, 150}, 1},
                           {6, {200, 150, 100, 150}, 1}, {7, {300, 150, 100, 150}, 0}};
    // The 1-byte child would get a strip 100/1001, about 0.1 point wide, so it is dropped, and the
    // large tile keeps its proportional 99.9 rather than filling the field.
    QTest::newRow("a strip of 0.1 point gets no tile")
        << QList<qint64>{1000, 1} << qint64(-1) << QSizeF(100, 100) << QList<Expected>{{0, {0, 0, 99.9, 100}, 0}};
    // Even a lone child gets no tile when the field itself is only 1 point across.
    QTest::newRow("a field 1 point wide gets no tile")
        << QList<qint64>{5} << qint64(-1) << QSizeF(1, 100) << QList<Expected>{};
    QTest::newRow("a field 1 point high gets no tile")
        << QList<qint64>{5, 3} << qint64(-1) << QSizeF(100, 1) << QList<Expected>{};
    // The total is given as 20, so the negative size does not shrink it, and children 1 and 3 each
    // get half.
    QTest::newRow("zero and negative sizes are left out")
        << QList<qint64>{0, 10, -4, 10} << qint64(20) << field
        << QList<Expected>{{1, {0, 0, 200, 300}, 0}, {3, {200, 0, 200, 300}, 1}};
}

void tst_TreemapLayout::tiles()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(qint64, total);
    QFETCH(QSizeF, field);
    QFETCH(QList<Expected>, expected);

    // A negative total in the row stands for the sum of the sizes.
    const QList<Tile> tiles = TreemapLayout::layout(nodesOf(sizes), total < 0 ? sumOf(sizes) : total, field);
    QCOMPARE(tiles.size(), expected.size());
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const Tile &t = tiles.at(i);
        const Expected &e = expected.at(i);
        const QString where = QString("tile %1: got node %2 at (%3, %4, %5, %6) colour %7")
                                  .arg(i)
                                  .arg(t.node)
                                  .arg(t.rect.x())
                                  .arg(t.rect.y())
                                  .arg(t.rect.width())
                                  .arg(t.rect.height())
                                  .arg(t.colorIndex);
        QVERIFY2(t.node == e.node, qPrintable(where));
        // The 0.01 tolerance covers expected values rounded to two decimals, such as 171.43.
        QVERIFY2(qAbs(t.rect.x() - e.rect.x()) < 0.01 && qAbs(t.rect.y() - e.rect.y()) < 0.01
                     && qAbs(t.rect.width() - e.rect.width()) < 0.01 && qAbs(t.rect.height() - e.rect.height()) < 0.01,
                 qPrintable(where));
        QVERIFY2(t.colorIndex == e.color, qPrintable(where));
    }
}

void tst_TreemapLayout::adjacency_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<bool>("adjacent");

    QTest::newRow("side by side") << QRectF(0, 0, 100, 100) << QRectF(100, 0, 50, 100) << true;
    QTest::newRow("one above the other") << QRectF(0, 0, 100, 100) << QRectF(0, 100, 100, 30) << true;
    // The table puts the touching threshold between these rows: a gap below 2 points still counts
    // as adjacent.
    QTest::newRow("a gap under 2 points") << QRectF(0, 0, 100, 100) << QRectF(101.9, 0, 50, 100) << true;
    QTest::newRow("a gap of 2 points") << QRectF(0, 0, 100, 100) << QRectF(102, 0, 50, 100) << false;
    QTest::newRow("only a corner") << QRectF(0, 0, 100, 100) << QRectF(100, 100, 50, 50) << false;
    // Shared edges must overlap by more than 2 points, so a corner or a sliver of shared edge does
    // not count.
    QTest::newRow("edges overlapping by 2 points") << QRectF(0, 0, 100, 100) << QRectF(100, 98, 50, 50) << false;
    QTest::newRow("edges overlapping by 3 points") << QRectF(0, 0, 100, 100) << QRectF(100, 97, 50, 50) << true;
    QTest::newRow("far apart") << QRectF(0, 0, 10, 10) << QRectF(50, 50, 10, 10) << false;
}

void tst_TreemapLayout::adjacency()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(bool, adjacent);
    // Checked in both orders, so adjacent must give the same answer either way.
    QCOMPARE(TreemapLayout::adjacent(a, b), adjacent);
    QCOMPARE(TreemapLayout::adjacent(b, a), adjacent);
}

void tst_TreemapLayout::randomLevelsTileWithoutOverlapAndColourNeighboursApart_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSizeF>("field");
    QTest::newRow("few, wide") << 1u << 7 << QSizeF(800, 420);
    QTest::newRow("some, tall") << 2u << 60 << QSizeF(300, 900);
    QTest::newRow("many, square") << 3u << 400 << QSizeF(600, 600);
    QTest::newRow("very many, small field") << 4u << 3000 << QSizeF(500, 300);
}

void tst_TreemapLayout::randomLevelsTileWithoutOverlapAndColourNeighboursApart()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    QFETCH(QSizeF, field);
    QRandomGenerator random(seed);
    QList<qint64> sizes;
    for (int i = 0; i < count; ++i) {
        // Spread over many orders of magnitude, some zero.
        const int digits = int(random.bounded(12));
        // About one size in ten is zero; the rest are 1 to 999 times 10 to the power 0 through 11.
        sizes.append(random.bounded(10) == 0 ? 0 : qint64(random.bounded(1, 1000)) * qint64(std::pow(10, digits)));
    }
    const QList<FolderSizeNode> nodes = nodesOf(sizes);
    const QList<Tile> tiles = TreemapLayout::layout(nodes, sumOf(sizes), field);
    // Every seed yields some nonzero sizes, so an empty result would be a failure.
    QVERIFY(!tiles.isEmpty());

    // A 1e-6 slack absorbs floating rounding where tiles meet the field's edges.
    const QRectF inside = QRectF(QPointF(0, 0), field).adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    QSet<qsizetype> seen;
    double area = 0;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const Tile &t = tiles.at(i);
        QVERIFY(!seen.contains(t.node));
        seen.insert(t.node);
        // Zero-sized children must never get a tile.
        QVERIFY(nodes.at(t.node).totalBytes >= 1);
        QVERIFY2(inside.contains(t.rect), qPrintable(QString("tile %1 leaves the field").arg(i)));
        QVERIFY(t.rect.width() > 1.0 && t.rect.height() > 1.0);
        area += t.rect.width() * t.rect.height();
        for (qsizetype j = 0; j < i; ++j) {
            const QRectF common = t.rect.intersected(tiles.at(j).rect);
            // Tiles that only share an edge intersect in a rectangle of zero width or height,
            // which is allowed.
            QVERIFY2(common.width() < 1e-6 || common.height() < 1e-6,
                     qPrintable(QString("tiles %1 and %2 overlap").arg(j).arg(i)));
            if (TreemapLayout::adjacent(t.rect, tiles.at(j).rect))
                QVERIFY2(t.colorIndex != tiles.at(j).colorIndex,
                         qPrintable(QString("neighbours %1 and %2 share a colour").arg(j).arg(i)));
        }
        // The smallest index no earlier neighbour holds.
        QSet<int> neighbours;
        // Recomputes a greedy colouring: each tile should take the lowest colour index that no
        // earlier adjacent tile holds.
        for (qsizetype j = 0; j < i; ++j)
            if (TreemapLayout::adjacent(t.rect, tiles.at(j).rect))
                neighbours.insert(tiles.at(j).colorIndex);
        int smallest = 0;
        while (neighbours.contains(smallest))
            ++smallest;
        QCOMPARE(t.colorIndex, smallest);
        // Largest first.
        if (i > 0)
            QVERIFY(nodes.at(tiles.at(i - 1).node).totalBytes >= nodes.at(t.node).totalBytes);
    }
    // Dropped thin strips may leave parts of the field empty, so the total area is only bounded
    // from above.
    QVERIFY(area <= field.width() * field.height() + 1e-3);
}

void tst_TreemapLayout::sizesBeyondSixtyFourBitsStillDivideTheField()
{
    // Four halves of the maximum add up to about twice what qint64 holds.
    const qint64 big = std::numeric_limits<qint64>::max() / 2;
    QList<FolderSizeNode> nodes = nodesOf({big, big, big, big});
    const qint64 total = ByteSum::ofSizes(nodes, &FolderSizeNode::totalBytes);
    // The sum is expected to saturate at the maximum rather than wrap.
    QCOMPARE(total, std::numeric_limits<qint64>::max());
    const QList<Tile> tiles = TreemapLayout::layout(nodes, total, QSizeF(400, 400));
    QCOMPARE(tiles.size(), 4);
    for (const Tile &t : tiles) {
        // Four equal children in a 400x400 field should each cover a quarter, which is 40000
        // square points.
        QVERIFY(qAbs(t.rect.width() * t.rect.height() - 40000.0) < 1.0);
        QVERIFY(QRectF(0, 0, 400, 400).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(t.rect));
    }
}

// No widgets are needed to compute a layout, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_TreemapLayout)
#include "tst_TreemapLayout.moc"
