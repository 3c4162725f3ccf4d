#pragma once

#include "Models/Models.h"
#include "State/KeyedListModel.h"

// The recommended folders of the protected items screen, one row each, known by their id. A
// folder's presence on disk is read once when the list is handed over, not on every paint.
struct RecommendedFolderEntry
{
    RecommendedFolder folder;
    bool exists = false;

    bool operator==(const RecommendedFolderEntry &other) const
    {
        return folder.id == other.folder.id && folder.name == other.folder.name
               && folder.description == other.folder.description && folder.icon == other.folder.icon
               && folder.isEnabled == other.folder.isEnabled && exists == other.exists;
    }
};

class RecommendedFolderListModel : public KeyedListModel<RecommendedFolderEntry>
{
public:
    enum Role { DescriptionRole = Qt::UserRole + 1, IconRole, EnabledRole, ExistsRole, IdRole };

    explicit RecommendedFolderListModel(QObject *parent = nullptr);

    // Takes the folders in their order, reading for each whether it is on disk.
    void setFolders(const QList<RecommendedFolder> &folders);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
