/*
 * Tests KeyedListModel::setRows by loading one list, selecting a row, applying a second list and
 * checking the text, the mirror, the resets, the number of rows announced as changed, and where
 * the selection ended up. Row pairs a key with a value. Rows keys by the key alone and shows
 * "key=value", so a new value under an old key is a change in place, and a new key is an
 * insertion. rowsOf and textOf convert between the space-separated notation and the rows.
 */
#include "State/KeyedListModel.h"

#include "../ModelMirror.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

namespace {
struct Row
{
    QString key;
    QString value;
    friend bool operator==(const Row &, const Row &) = default;
};

class Rows : public KeyedListModel<Row>
{
public:
    // Rows with equal keys count as the same row; a differing value under that key is what the
    // data rows expect to see announced through dataChanged.
    Rows() : KeyedListModel<Row>([](const Row &r) { return r.key; }) { }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display role is answered, as "key=value", so a changed value shows up in the
        // text compared at the end.
        return role == Qt::DisplayRole ? QVariant(rowAt(index.row()).key + "=" + rowAt(index.row()).value) : QVariant();
    }
};

// "A B=2 C" gives the rows A=1, B=2, C=1.
QList<Row> rowsOf(const QString &text)
{
    QList<Row> out;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u'=');
        // A word without "=" gets the value "1", so "B=2" after "B" is a changed value, while
        // "B=1" after "B" would not be.
        out.append({parts.at(0), parts.size() > 1 ? parts.at(1) : QStringLiteral("1")});
    }
    return out;
}

QString textOf(const Rows &model)
{
    QStringList words;
    for (int row = 0; row < model.rowCount(); ++row)
        words << model.index(row).data().toString();
    return words.join(u' ');
}
}

// A list that changes keeps the rows that stay, with the selection on them, instead of being
// built again: the view keeps its scroll position and the user's selection.
class tst_KeyedListModel : public QObject
{
    Q_OBJECT

private slots:
    void updatesInPlace_data();
    void updatesInPlace();
};

void tst_KeyedListModel::updatesInPlace_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");      // the key selected before the update
    QTest::addColumn<QString>("stillSelected"); // the key selected after it; empty for none
    // Counted by summing the inclusive ranges of each dataChanged, so one signal covering two rows
    // and two one-row signals both count 2.
    QTest::addColumn<int>("changedRows");       // rows announced as changed
    QTest::addColumn<bool>("reset");

    QTest::newRow("added at the end") << "A B C"
                                      << "A B C D"
                                      << "B"
                                      << "B" << 0 << false;
    QTest::newRow("added in front and between") << "A B C"
                                                << "X A Y B C"
                                                << "B"
                                                << "B" << 0 << false;
    QTest::newRow("removed around it") << "A B C D E"
                                       << "B D"
                                       << "D"
                                       << "D" << 0 << false;
    QTest::newRow("its value changed") << "A B C"
                                       << "A B=2 C"
                                       << "B"
                                       << "B" << 1 << false;
    QTest::newRow("two neighbours changed") << "A B C D"
                                            << "A B=2 C=2 D"
                                            << "B"
                                            << "B" << 2 << false;
    // B and C are the last two rows and both change, giving a count of 2 and a selection that
    // stays on C.
    QTest::newRow("neighbours changed at the end") << "A B C"
                                                   << "A B=2 C=2"
                                                   << "C"
                                                   << "C" << 2 << false;
    QTest::newRow("neighbours changed around a new row") << "A B C"
                                                         << "A=2 X B=2 C"
                                                         << "B"
                                                         << "B" << 2 << false;
    // B leaves and A and C both change, so they are counted as 2 changed rows even though they are
    // no longer apart.
    QTest::newRow("neighbours once a row between left") << "A B C"
                                                        << "A=2 C=2"
                                                        << "A"
                                                        << "A" << 2 << false;
    QTest::newRow("it left") << "A B C"
                             << "A C"
                             << "B"
                             << "" << 0 << false;
    QTest::newRow("all replaced") << "A B C"
                                  << "X Y"
                                  << "A"
                                  << "" << 0 << false;
    QTest::newRow("from empty") << ""
                                << "A B"
                                << ""
                                << "" << 0 << false;
    QTest::newRow("to empty") << "A B"
                              << ""
                              << "A"
                              << "" << 0 << false;
    // A different order cannot be reached by inserting and removing alone here, so the model
    // resets and the selection on B is lost.
    QTest::newRow("reordered: taken whole") << "A B C"
                                            << "C B A"
                                            << "B"
                                            << "" << 0 << true;
    // A key that occurs twice cannot identify one row, so the list is replaced by a reset.
    QTest::newRow("a key twice: taken whole") << "A B"
                                              << "A B A"
                                              << "A"
                                              << "" << 0 << true;
}

void tst_KeyedListModel::updatesInPlace()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, selected);
    QFETCH(QString, stillSelected);
    QFETCH(int, changedRows);
    QFETCH(bool, reset);

    Rows model;
    model.setRows(rowsOf(before));
    QItemSelectionModel selection(&model);
    if (!selected.isEmpty())
        selection.select(model.index(*model.rowOf(selected)), QItemSelectionModel::ClearAndSelect);
    const ModelMirror mirror(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    int changed = 0;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &to) { changed += to.row() - from.row() + 1; });

    model.setRows(rowsOf(after));

    QStringList expected;
    // Built from the parsed list rather than from the raw string, so a bare "A" is expected as
    // "A=1".
    for (const Row &row : rowsOf(after))
        expected << row.key + "=" + row.value;
    QCOMPARE(textOf(model), expected.join(u' '));
    QCOMPARE(mirror.rows(), mirror.actual());
    QCOMPARE(resets.size(), reset ? 1 : 0);
    QCOMPARE(changed, changedRows);
    const QModelIndexList nowSelected = selection.selectedIndexes();
    if (stillSelected.isEmpty()) {
        QVERIFY(nowSelected.isEmpty());
    } else {
        QCOMPARE(nowSelected.size(), 1);
        // The key is compared, not the row number, because the kept row may have moved: in "added
        // in front and between", B goes from row 1 to row 3.
        QCOMPARE(model.rowAt(nowSelected.first().row()).key, stillSelected);
    }
}

QTEST_MAIN(tst_KeyedListModel)
#include "tst_KeyedListModel.moc"
