#pragma once

#include "Components/CheckableRowDelegate.h"

#include <QHash>
#include <QPersistentModelIndex>

class QAbstractItemView;
class QVariantAnimation;

// A recommended folder's row: its symbol on a tile, its name over its description, "Not found"
// where the folder is missing, and its on/off switch. A click on the switch, or Space on the row
// the keyboard is on, is heard as checkToggled(); the keyboard's mark rings the switch, as on any
// switch. A switched folder's tile fades to its new colours.
class RecommendedFolderRowDelegate : public CheckableRowDelegate
{
    Q_OBJECT

public:
    // Paints into `view`'s rows; the description wraps to the view's width.
    explicit RecommendedFolderRowDelegate(QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QRect checkRect(const QRect &rowRect, const QModelIndex &index) const override;

    // Fades the row's tile from the other state's colours to its present ones.
    void fadeTile(const QModelIndex &index);

private:
    // How wide the name and description of a row `rowWidth` wide may be.
    int textWidth(int rowWidth, bool exists) const;
    static QSize badgeSize();
    static void paintSwitch(QPainter *painter, const QRect &outer, bool on, bool focused);

    QAbstractItemView *m_view;
    QHash<QPersistentModelIndex, QVariantAnimation *> m_fades;
};
