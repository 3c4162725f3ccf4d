#pragma once

#include "Components/RowDelegate.h"

// The base of the junk cleaner's two row delegates: each row may carry one control that ticks
// or unticks (a category's selection indicator, an item's check box). A click released on it,
// or Space on the row the keyboard is on, is reported as toggled(); a press on it never selects
// the row.
class JunkRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    using RowDelegate::RowDelegate;

signals:
    void toggled(const QModelIndex &index);

protected:
    // Where the row's control lies when the row is drawn in rowRect.
    virtual QRect toggleRect(const QRect &rowRect) const = 0;
    // Whether the row has the control at all (nothing already in the Trash can be ticked).
    virtual bool canToggle(const QModelIndex &index) const = 0;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QPersistentModelIndex m_pressed;
};
