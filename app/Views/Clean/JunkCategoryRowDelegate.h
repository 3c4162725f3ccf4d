#pragma once

#include "Components/CheckableRowDelegate.h"

// A junk category's row in the left-hand list: its selection indicator (a click on it ticks or
// unticks the whole category), its symbol, title and item count, and its size, all in the
// category's colour.
class JunkCategoryRowDelegate : public CheckableRowDelegate
{
    Q_OBJECT

public:
    explicit JunkCategoryRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The selection indicator, where the category has anything that may be ticked.
    QRect checkRect(const QRect &rowRect, const QModelIndex &index) const override;

    // Where the selection indicator of a row drawn in rowRect lies.
    static QRect indicatorRect(const QRect &rowRect);
};
