#pragma once

#include "Views/Storage/SymbolRowDelegate.h"

class LargestFilesListModel;

// One of the largest files: its place in the list, a type icon tinted by its category, its name
// over its folder's path, its size (red above 1 GiB) and the actions "reveal" and "move to Trash".
class LargestFileRowDelegate : public SymbolRowDelegate
{
    Q_OBJECT

public:
    static constexpr int kDividerIndent = 60;
    static constexpr qint64 kRedAbove = qint64(1) << 30;

    explicit LargestFileRowDelegate(LargestFilesListModel *model, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;

    static QString revealButton() { return QStringLiteral("reveal"); }
    static QString trashButton() { return QStringLiteral("trash"); }

private:
    LargestFilesListModel *m_model;
};
