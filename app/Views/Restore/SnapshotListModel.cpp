/*
 * Gives each snapshot row its label for display and accessibility, and its folder URL under
 * FolderRole; rows are keyed by that URL's string.
 */
#include "Views/Restore/SnapshotListModel.h"

SnapshotListModel::SnapshotListModel(QObject *parent)
    : KeyedListModel<BackupSnapshot>([](const BackupSnapshot &s) { return s.folderURL.toString(); }, parent)
{
}

QVariant SnapshotListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end gets no data.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const BackupSnapshot &snapshot = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return snapshot.label();
    case FolderRole:
        return snapshot.folderURL;
    default:
        return QVariant();
    }
}
