/*
 * Supplies the storage list's rows: each child of the level, keyed by its URL string, shown by
 * name with its local path as plain tooltip. It also holds the level's total, which the row
 * delegate reads to work out each row's share.
 */
#include "Views/Storage/StorageNodeListModel.h"

#include "Components/Ui.h"

StorageNodeListModel::StorageNodeListModel(QObject *parent)
    : KeyedListModel<FolderSizeNode>([](const FolderSizeNode &n) { return n.url.toString(); }, parent)
{
}

QVariant StorageNodeListModel::data(const QModelIndex &index, int role) const
{
    // Any other role, and any index past the last row, gives an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FolderSizeNode &node = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return node.name;
    case Qt::ToolTipRole:
        return Ui::plainToolTip(node.url.toLocalFile());
    default:
        return {};
    }
}

void StorageNodeListModel::setLevel(const QList<FolderSizeNode> &nodes, qint64 levelTotal)
{
    // The total is compared and stored before the rows are replaced, so any repaint the
    // replacement sets off already reads the new total.
    const bool totalChanged = m_levelTotal != levelTotal;
    m_levelTotal = levelTotal;
    setRows(nodes);
    // Every row's share follows the level's total.
    if (totalChanged && rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}
