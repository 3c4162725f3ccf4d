#pragma once

#include "Components/RowDelegate.h"

// A custom folder's row: a folder symbol on a tile, the folder's name over its path, and a red
// remove button (heard as buttonClicked(index, removeButton())).
class CustomFolderRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    explicit CustomFolderRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;

    static QString removeButton() { return QStringLiteral("removeCustom"); }
};
