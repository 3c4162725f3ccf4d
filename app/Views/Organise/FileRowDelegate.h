#pragma once

#include "Components/CheckableRowDelegate.h"

// A planned move's row: its checkbox, the file's symbol, its name over an arrow and the full
// destination path (shortened in the middle), its size and a button that shows the file where
// it lies now. In a narrow list the name, the destination and the size may each take a line.
class FileRowDelegate : public CheckableRowDelegate
{
    Q_OBJECT

public:
    explicit FileRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect checkRect(const QRect &rowRect, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;

    static QString revealButton() { return QStringLiteral("reveal"); }

private:
    static int textLeft(const QRect &rowRect);
    int sizeRight(const QRect &rowRect, const QModelIndex &index) const;
    bool sizeBelowName(const QRect &rowRect, const QModelIndex &index) const;
    bool destinationOnItsOwnLine(const QRect &rowRect, const QModelIndex &index) const;
};
