#pragma once

#include "Services/JunkScanner.h"
#include "State/KeyedListModel.h"

#include <QHash>
#include <QUuid>

class JunkCleanerVM;

// The items of the category the junk cleaner shows, one row each, known by their id: a move to
// the Trash takes out the rows that moved and keeps the scroll position of the rest. Tens of
// thousands of rows are cheap: a row is read only when it is drawn.
class JunkItemListModel : public KeyedListModel<JunkItem>
{
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole,
        BytesRole,
        SizeTextRole,
        IconRole,     // system symbol name
        TickableRole, // false for an item already in the Trash
    };

    explicit JunkItemListModel(const JunkCleanerVM *viewModel, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The ticks changed: every row's check box is drawn again.
    void ticksChanged();

private:
    QString iconOf(const JunkItem &item) const;

    const JunkCleanerVM *m_viewModel;
    // A row's symbol asks the file system whether the item is a folder: asked once per item,
    // not on every paint. Emptied whenever the list is.
    mutable QHash<QUuid, QString> m_icons;
};
