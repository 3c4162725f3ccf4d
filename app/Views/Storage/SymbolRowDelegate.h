#pragma once

#include "Components/RowDelegate.h"

#include <QPersistentModelIndex>
#include <QPoint>

// A row delegate whose buttons are plain symbols (no bezel), each with its help tip, and whose
// row itself is clickable: a click that neither begins nor ends on a button is rowClicked().
// A button's `text` is its help tip.
class SymbolRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    using RowDelegate::RowDelegate;

signals:
    void rowClicked(const QModelIndex &index);

protected:
    // The symbols of the row's buttons, in the secondary colour; the one under the pointer in
    // the accent colour.
    void paintSymbolButtons(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                            int symbolSize) const;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static bool isLastRow(const QModelIndex &index);

private:
    QPersistentModelIndex m_pressIndex;
    bool m_pressOnButton = false;
    QPersistentModelIndex m_hoverIndex;
    QPoint m_hoverPos;
};
