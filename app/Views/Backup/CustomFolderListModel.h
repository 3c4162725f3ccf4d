#pragma once

#include "Models/Models.h"
#include "State/KeyedListModel.h"

// The custom folders of the protected items screen, one row each, known by their id.
class CustomFolderListModel : public KeyedListModel<BackupSource>
{
public:
    enum Role { PathRole = Qt::UserRole + 1 };

    explicit CustomFolderListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
