/*
 * Lists the junk categories through KeyedListModel, with each category's id as its key. Role data
 * is read from the stored category, except the tick state and tickability, which are asked of the
 * view model on every call, so the model keeps no copy of the ticks.
 */
#include "Views/Clean/JunkCategoryListModel.h"

#include "Views/Clean/JunkCleanerVM.h"

JunkCategoryListModel::JunkCategoryListModel(const JunkCleanerVM *viewModel, QObject *parent)
    : KeyedListModel<JunkCategory>([](const JunkCategory &c) { return c.id; }, parent)
    , m_viewModel(viewModel)
{
}

QVariant JunkCategoryListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end gives an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const JunkCategory &category = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return category.title;
    case IdRole:
        return category.id;
    case IconRole:
        return category.icon;
    case ItemCountRole:
        return qint64(category.items.size());
    case SizeTextRole:
        return category.formattedSize();
    case SelectionStateRole:
        return int(m_viewModel->selectionState(category));
    case TickableRole:
        return m_viewModel->hasTickable(category);
    default:
        return QVariant();
    }
}

void JunkCategoryListModel::ticksChanged()
{
    // Only the selection state role is reported, for all rows. An empty list sends nothing, since
    // index(-1) would not be a valid row.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {SelectionStateRole});
}
