/*
 * Holds the largest files as rows keyed by their URL string, giving each row's name for display
 * and its full local path as a tooltip.
 */
#include "Views/Storage/LargestFilesListModel.h"

#include "Components/Ui.h"

LargestFilesListModel::LargestFilesListModel(QObject *parent)
    : KeyedListModel<LargeFileItem>([](const LargeFileItem &f) { return f.url.toString(); }, parent)
{
}

QVariant LargestFilesListModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the model's count get no data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LargeFileItem &file = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return file.name();
    case Qt::ToolTipRole:
        return Ui::plainToolTip(file.url.toLocalFile());
    default:
        return {};
    }
}
