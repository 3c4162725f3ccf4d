/*
 * Loads the recommended folders into a keyed list model and serves the roles that the row delegate
 * reads. setFolders turns each folder into an entry, checks once whether the folder is on disk,
 * and hands the entries to setRows. data then answers every role from that stored entry and never
 * reads the disk itself.
 */
#include "Views/Backup/RecommendedFolderListModel.h"

// The key depends only on the folder's id, written without braces, so a change of name,
// description or switch state does not change a row's key.
RecommendedFolderListModel::RecommendedFolderListModel(QObject *parent)
    : KeyedListModel<RecommendedFolderEntry>(
        [](const RecommendedFolderEntry &e) { return e.folder.id.toString(QUuid::WithoutBraces); }, parent)
{
}

void RecommendedFolderListModel::setFolders(const QList<RecommendedFolder> &folders)
{
    QList<RecommendedFolderEntry> entries;
    entries.reserve(folders.size());
    // exists() runs here once per folder, so a folder that appears or vanishes later shows as such
    // only after the next setFolders.
    for (const RecommendedFolder &folder : folders)
        entries.append({folder, folder.exists()});
    setRows(entries);
}

QVariant RecommendedFolderListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, or a row at or past rowCount(), gets an empty QVariant for every role.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const RecommendedFolderEntry &entry = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.folder.name;
    case Qt::CheckStateRole:
        return entry.folder.isEnabled ? Qt::Checked : Qt::Unchecked;
    case DescriptionRole:
    case Qt::AccessibleDescriptionRole:
        return entry.folder.description;
    case IconRole:
        return entry.folder.icon;
    case EnabledRole:
        return entry.folder.isEnabled;
    case ExistsRole:
        return entry.exists;
    case IdRole:
        return entry.folder.id;
    default:
        return QVariant();
    }
}
