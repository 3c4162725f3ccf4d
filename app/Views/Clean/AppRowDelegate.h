#pragma once

#include "Components/RowDelegate.h"

// One application of the application manager's list: its icon, its name with the usage
// category's badge, and the usage explanation on at most two lines. Every row has the same
// height, so a long list lays out without measuring each row.
class AppRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    explicit AppRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
