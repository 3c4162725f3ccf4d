#pragma once

#include "Models/Models.h"
#include "State/KeyedListModel.h"

// The restore browser's snapshots, one row each, known by their folder: a read of the same
// backup again keeps the rows, and the selection, of the snapshots still there.
class SnapshotListModel : public KeyedListModel<BackupSnapshot>
{
public:
    enum Role { FolderRole = Qt::UserRole + 1 };

    explicit SnapshotListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
