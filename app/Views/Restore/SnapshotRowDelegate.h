#pragma once

#include "Components/RowDelegate.h"

// A snapshot's row: a clock symbol, the snapshot's date and an "Open" button on a rounded
// panel, with a gap to the next row.
class SnapshotRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowGap = 8;

    explicit SnapshotRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;

    static QString openButton() { return QStringLiteral("open"); }

private:
    QRect panelRect(const QRect &rowRect, const QModelIndex &index) const;
};
