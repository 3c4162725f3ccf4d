#pragma once

#include "Services/LargestFilesScanner.h"
#include "State/KeyedListModel.h"

// The largest files beneath the current folder, known by their path.
class LargestFilesListModel : public KeyedListModel<LargeFileItem>
{
public:
    explicit LargestFilesListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
};
