#pragma once

#include "Components/GroupedRows.h"
#include "State/KeyedListModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A list in groups, shown as one list: each group a heading row followed by the rows of its
// items. Headings are known by their group's key and items by their own, so a list handed over
// again keeps the rows that stay (and the scroll position) like any keyed list. A group without
// items is left out: a heading over nothing says nothing.
template <typename Item>
struct GroupedRow
{
    QString group;            // the group's key
    QString heading;          // the heading's text
    std::optional<Item> item; // none for the heading
    bool firstInGroup = false;
    bool lastInGroup = false;
};

template <typename Item>
class GroupedListModel : public KeyedListModel<GroupedRow<Item>>
{
public:
    static constexpr int IsHeadingRole = GroupedRows::IsHeadingRole;
    static constexpr int FirstInGroupRole = GroupedRows::FirstInGroupRole;
    static constexpr int LastInGroupRole = GroupedRows::LastInGroupRole;
    static constexpr int FirstItemRole = GroupedRows::FirstItemRole;

    struct Group
    {
        QString key;
        QString heading;
        QList<Item> items;
    };

    using ItemKeyOf = std::function<QString(const Item &)>;

    explicit GroupedListModel(ItemKeyOf itemKeyOf, QObject *parent = nullptr)
        : KeyedListModel<GroupedRow<Item>>(
            [itemKeyOf](const GroupedRow<Item> &row) {
                // The prefix keeps a heading's key apart from any item's.
                return row.item ? itemKeyOf(*row.item) : QStringLiteral("group:") + row.group;
            },
            parent)
    {
    }

    void setGroups(const QList<Group> &groups)
    {
        QList<GroupedRow<Item>> rows;
        for (const Group &group : groups) {
            if (group.items.isEmpty())
                continue;
            rows.append(GroupedRow<Item>{group.key, group.heading, std::nullopt});
            for (qsizetype i = 0; i < group.items.size(); ++i)
                rows.append(
                    GroupedRow<Item>{group.key, group.heading, group.items.at(i), i == 0, i == group.items.size() - 1});
        }
        this->setRows(rows);
    }

    // The item at `row`; none for a heading or a row out of the list.
    const Item *itemAt(int row) const
    {
        if (row < 0 || row >= this->rowCount() || !this->rowAt(row).item)
            return nullptr;
        return &*this->rowAt(row).item;
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const final
    {
        if (!index.isValid() || index.row() >= this->rowCount())
            return QVariant();
        const GroupedRow<Item> &row = this->rowAt(index.row());
        if (!row.item) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return row.heading;
            case IsHeadingRole:
                return true;
            default:
                return QVariant();
            }
        }
        switch (role) {
        case IsHeadingRole:
            return false;
        case FirstInGroupRole:
            return row.firstInGroup;
        case LastInGroupRole:
            return row.lastInGroup;
        default:
            return itemData(*row.item, role);
        }
    }

    // A heading is no stop for the keys: the arrows go from item to item, and the list, given
    // the keys, stands on its first item.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (index.isValid() && index.row() < this->rowCount() && !this->rowAt(index.row()).item)
            return Qt::NoItemFlags;
        return KeyedListModel<GroupedRow<Item>>::flags(index);
    }

protected:
    // What an item's row answers for `role`: the display and accessible texts and the list's own
    // roles.
    virtual QVariant itemData(const Item &item, int role) const = 0;
};
