#pragma once

#include "Views/Storage/SymbolRowDelegate.h"

#include <QColor>

class StorageNodeListModel;

// One child of the level: its type icon tinted by its share of the level, its name and size, a
// share bar, the actions offered on it and, for a folder, a chevron; the row under the pointer is
// tinted. A folder offers "add to backup", "organise", "reveal" and "move to Trash", and a click
// on the row steps into it; a file offers only "reveal" and "move to Trash".
class StorageNodeRowDelegate : public SymbolRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 56;
    static constexpr int kDividerIndent = 64;

    explicit StorageNodeRowDelegate(StorageNodeListModel *model, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;

    static QString addButton() { return QStringLiteral("add"); }
    static QString organiseButton() { return QStringLiteral("organise"); }
    static QString revealButton() { return QStringLiteral("reveal"); }
    static QString trashButton() { return QStringLiteral("trash"); }

    // The icon's and the bar's colours for a share of the level (strict bounds: above 0.4 red,
    // above 0.15 orange, else the folder or file colour).
    struct ShareColors
    {
        QColor icon;
        QColor bar;
    };
    static ShareColors shareColors(double share, bool isDirectory);

private:
    StorageNodeListModel *m_model;
};
