#pragma once

#include "Components/RowDelegate.h"

#include <QPersistentModelIndex>

// A row delegate whose buttons are plain symbols (no bezel), each with its tooltip, and whose
// row itself is clickable: a click that neither begins nor ends on a button is rowClicked().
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
    // The row's buttons laid out as squares of `size`, `gap` apart, the last ending at `right`,
    // centred in the height of the row.
    static QList<Button> placedRightToLeft(QList<Button> buttons, const QRect &rowRect, int right, int size, int gap);
    // The row's tint under the pointer and its mark for the keyboard.
    static void paintRowState(QPainter *painter, const QStyleOptionViewItem &option);
    // The line under every row but the last, from `indent` on.
    static void paintDivider(QPainter *painter, const QRect &row, const QModelIndex &index, int indent);
    // A symbol on a rounded square of its colour at 12 % opacity.
    static void paintIconSquare(QPainter *painter, const QRectF &square, qreal radius, const QString &symbol,
                                int symbolSize, const QColor &color);

private:
    QPersistentModelIndex m_pressIndex;
    bool m_pressOnButton = false;
};
