#pragma once

#include "Components/GroupedRowDelegate.h"

// Paints the findings: a category's heading, and each finding as a row of its category's card —
// a dot in the severity's colour, the title over up to two lines of detail, the size (red above
// 1 GiB) and the button that deals with it.
class FindingRowDelegate : public GroupedRowDelegate
{
    Q_OBJECT

public:
    explicit FindingRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;

    static QString actionButton() { return QStringLiteral("action"); }

    // The height of every row at the given width, so the list can show them all without
    // scrolling of its own.
    int rowHeight(const QModelIndex &index, int width) const;

private:
    QRect cardRect(const QRect &rowRect, const QModelIndex &index) const;
    int textWidth(const QRect &card, const QModelIndex &index) const;
};
