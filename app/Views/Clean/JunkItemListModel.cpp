/*
 * Lists the items of one category, keyed by their id, and answers each role from the item itself
 * or from the view model's ticks and tickable set. Item symbols are worked out once per id and
 * kept until the list empties. The model keeps no ticks of its own, so ticksChanged must be called
 * whenever the selection changes.
 */
#include "Views/Clean/JunkItemListModel.h"

#include "Platform/Text/PathText.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkLook.h"

// The key is the id without braces, so each item keeps its row across updates.
JunkItemListModel::JunkItemListModel(const JunkCleanerVM *viewModel, QObject *parent)
    : KeyedListModel<JunkItem>([](const JunkItem &i) { return i.id.toString(QUuid::WithoutBraces); }, parent)
    , m_viewModel(viewModel)
{
    // Symbols are dropped only once no rows remain.
    const auto forgetIconsWhenEmpty = [this] {
        if (rowCount() == 0)
            m_icons.clear();
    };
    connect(this, &QAbstractItemModel::rowsRemoved, this, forgetIconsWhenEmpty);
    connect(this, &QAbstractItemModel::modelReset, this, forgetIconsWhenEmpty);
}

QString JunkItemListModel::iconOf(const JunkItem &item) const
{
    auto known = m_icons.constFind(item.id);
    if (known == m_icons.cend())
        known = m_icons.insert(item.id, JunkLook::itemSymbol(item.url()));
    return *known;
}

QVariant JunkItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const JunkItem &item = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.name();
    case Qt::CheckStateRole:
        // Read from the view model on every ask.
        return m_viewModel->selectedItemIDs().contains(item.id) ? Qt::Checked : Qt::Unchecked;
    case IdRole:
        return item.id;
    case PathRole:
        return item.path();
    case BytesRole:
        return item.sizeBytes;
    case SizeTextRole:
        return item.formattedSize();
    case IconRole:
        return iconOf(item);
    case TickableRole:
        return m_viewModel->canTick(item.id);
    default:
        return QVariant();
    }
}

void JunkItemListModel::ticksChanged()
{
    // An empty list would give no valid range.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}
