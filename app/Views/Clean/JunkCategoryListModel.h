#pragma once

#include "Services/JunkScanner.h"
#include "State/KeyedListModel.h"

class JunkCleanerVM;

// The junk cleaner's categories, one row each, known by their fixed id: a new scan or a move to
// the Trash keeps the rows, and the highlighted one, of the categories still listed. Each row
// also tells how much of it is ticked, read from the view model when the row is drawn.
class JunkCategoryListModel : public KeyedListModel<JunkCategory>
{
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IconRole,
        ItemCountRole,
        SizeTextRole,
        SelectionStateRole, // JunkCleanerVM::SelectionState as an int
        TickableRole,       // whether the category holds an item that may be ticked
    };

    explicit JunkCategoryListModel(const JunkCleanerVM *viewModel, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The ticks changed: every row's selection state is drawn again.
    void ticksChanged();

private:
    const JunkCleanerVM *m_viewModel;
};
