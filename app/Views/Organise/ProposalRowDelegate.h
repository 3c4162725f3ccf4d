#pragma once

#include "Components/CheckableRowDelegate.h"

// A category's row: its checkmark, its symbol, its name over its number of files, and its size.
class ProposalRowDelegate : public CheckableRowDelegate
{
    Q_OBJECT

public:
    explicit ProposalRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect checkRect(const QRect &rowRect, const QModelIndex &index) const override;
};
