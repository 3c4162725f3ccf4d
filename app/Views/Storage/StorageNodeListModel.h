#pragma once

#include "Services/FolderSizeService.h"
#include "State/KeyedListModel.h"

// The children of the current level, one row each, known by their path so that measuring the
// level again keeps the rows that stay (and the scroll position). The level's total is the same
// for every row: each row's share is measured against it.
class StorageNodeListModel : public KeyedListModel<FolderSizeNode>
{
public:
    explicit StorageNodeListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    void setLevel(const QList<FolderSizeNode> &nodes, qint64 levelTotal);
    qint64 levelTotal() const { return m_levelTotal; }

private:
    qint64 m_levelTotal = 0;
};
