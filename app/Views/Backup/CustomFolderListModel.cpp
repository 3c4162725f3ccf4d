/*
 * Presents the custom backup sources as list rows, keyed by their id without braces. Each row
 * gives the folder's display name for display and accessible text, and its local path for the path
 * role and the accessible description.
 */
#include "Views/Backup/CustomFolderListModel.h"

CustomFolderListModel::CustomFolderListModel(QObject *parent)
    : KeyedListModel<BackupSource>([](const BackupSource &s) { return s.id.toString(QUuid::WithoutBraces); }, parent)
{
}

QVariant CustomFolderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const BackupSource &source = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return source.displayName();
    case PathRole:
    case Qt::AccessibleDescriptionRole:
        return source.url.toLocalFile();
    default:
        return QVariant();
    }
}
