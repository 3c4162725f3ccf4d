/*
 * Tests the grouped list by loading one layout of groups, selecting an item, applying a second
 * layout and checking the rows, the signals and the selection. Groups is the smallest subclass:
 * each item is its own key and shows as its own text. groupsOf turns the short "A=1,2 B=" notation
 * into groups, and textOf turns the model back into a string of the same kind, so each data row
 * compares plain strings. The mirror, made after the first layout, must match the model after the
 * second, with no reset emitted on the way.
 */
#include "State/GroupedListModel.h"

#include "../ModelMirror.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

namespace {
class Groups : public GroupedListModel<QString>
{
public:
    // The key of an item is the item string itself, so rowOf("2") finds the row that shows "2",
    // and a kept item is recognised by its text alone.
    Groups() : GroupedListModel<QString>([](const QString &item) { return item; }) { }

protected:
    QVariant itemData(const QString &item, int role) const override
    {
        // Only item text is given here; the heading and first/last roles that textOf reads are
        // answered by the base model, which calls itemData only for item rows.
        return role == Qt::DisplayRole ? QVariant(item) : QVariant();
    }
};

// "A=1,2 B= C=3" gives the groups A (items 1 and 2), B (none) and C (item 3), each headed by its
// key in lower case.
QList<Groups::Group> groupsOf(const QString &text)
{
    QList<Groups::Group> out;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u'=');
        // parts.value(1) gives an empty string when a word has no "=", and SkipEmptyParts then
        // drops it, so both "B" and "B=" give a group with no items; the second field is the
        // heading text, which is why key "A" shows as "#a".
        out.append({parts.at(0), parts.at(0).toLower(), parts.value(1).split(u',', Qt::SkipEmptyParts)});
    }
    return out;
}

// A heading as "#text", an item as its text with "<" when it opens its group and ">" when it
// closes it.
QString textOf(const Groups &model)
{
    QStringList words;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (index.data(GroupedRows::IsHeadingRole).toBool()) {
            words << u'#' + index.data().toString();
            continue;
        }
        // A group of one item carries both marks ("1<>"); in "A=1,2,3" the middle item carries
        // neither ("1< 2 3>").
        words << index.data().toString() + (index.data(GroupedRows::FirstInGroupRole).toBool() ? "<" : "")
                     + (index.data(GroupedRows::LastInGroupRole).toBool() ? ">" : "");
    }
    return words.join(u' ');
}
}

// The list in groups the activity log and the scan results show: each group a heading followed
// by its items, the items knowing where their group begins and ends (a group's card is rounded
// there), and an update keeping the rows that stay like any keyed list.
class tst_GroupedListModel : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
};

void tst_GroupedListModel::rows_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("selected"); // the item selected before the update
    QTest::addColumn<bool>("stillSelected");

    QTest::newRow("one item: first and last") << ""
                                              << "A=1"
                                              << "#a 1<>"
                                              << "" << false;
    QTest::newRow("several items") << ""
                                   << "A=1,2,3"
                                   << "#a 1< 2 3>"
                                   << "" << false;
    QTest::newRow("a group without items has no heading") << ""
                                                          << "A= B=1 C="
                                                          << "#b 1<>"
                                                          << "" << false;
    // Every group is empty, so no row is left and the selected item "1" cannot stay selected.
    QTest::newRow("nothing at all") << "A=1"
                                    << "A= B="
                                    << ""
                                    << "1" << false;
    QTest::newRow("a group named like an item") << ""
                                                << "1=1 2=2"
                                                << "#1 1<> #2 2<>"
                                                << "" << false;
    QTest::newRow("a group added above keeps the selection") << "B=1,2"
                                                             << "A=0 B=1,2"
                                                             << "#a 0<> #b 1< 2>"
                                                             << "2" << true;
    QTest::newRow("the group's last item leaves") << "A=1,2 B=3"
                                                  << "A=1 B=3"
                                                  << "#a 1<> #b 3<>"
                                                  << "1" << true;
    QTest::newRow("a group empties and goes") << "A=1 B=2"
                                              << "A= B=2"
                                              << "#b 2<>"
                                              << "2" << true;
    // Removing 1 makes 2 the first of its group, so row 2 must report a changed FirstInGroup role.
    QTest::newRow("two neighbours change their ends") << "A=1,2,3"
                                                      << "A=2,3"
                                                      << "#a 2< 3>"
                                                      << "3" << true;
    // Both ends move at once: 2 becomes first and 3 becomes last, and the selection on 2 survives.
    QTest::newRow("a group's ends move in at both sides") << "A=1,2,3,4"
                                                          << "A=2,3"
                                                          << "#a 2< 3>"
                                                          << "2" << true;
}

void tst_GroupedListModel::rows()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, rows);
    QFETCH(QString, selected);
    QFETCH(bool, stillSelected);

    Groups model;
    model.setGroups(groupsOf(before));
    // The selection is made on the first layout, so it keeps its item only if the update moves
    // rows through insert and remove signals; a reset would clear it.
    QItemSelectionModel selection(&model);
    if (!selected.isEmpty())
        selection.select(model.index(*model.rowOf(selected)), QItemSelectionModel::ClearAndSelect);
    // The mirror starts from the first layout, so it checks only what the second setGroups
    // announces, for the four roles listed.
    const ModelMirror mirror(&model, {Qt::DisplayRole, GroupedRows::IsHeadingRole, GroupedRows::FirstInGroupRole,
                                      GroupedRows::LastInGroupRole});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setGroups(groupsOf(after));
    QCOMPARE(mirror.rows(), mirror.actual());

    QCOMPARE(textOf(model), rows);
    QCOMPARE(resets.size(), 0);
    const QModelIndexList nowSelected = selection.selectedIndexes();
    QCOMPARE(nowSelected.size(), stillSelected ? 1 : 0);
    if (stillSelected)
        QCOMPARE(*model.itemAt(nowSelected.first().row()), selected);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.itemAt(row) == nullptr, model.index(row).data(GroupedRows::IsHeadingRole).toBool());
}

QTEST_MAIN(tst_GroupedListModel)
#include "tst_GroupedListModel.moc"
