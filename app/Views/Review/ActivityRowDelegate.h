#pragma once

#include "Components/GroupedRowDelegate.h"
#include "Models/ActivityEntry.h"

#include <QColor>
#include <QHash>
#include <QPointer>

class QAbstractItemView;

// Paints the activity log's rows: a day's heading, or an entry with its kind's symbol on a
// tinted circle, its title and size tag, up to two lines of detail and its age on the right.
class ActivityRowDelegate : public GroupedRowDelegate
{
    Q_OBJECT

public:
    explicit ActivityRowDelegate(QAbstractItemView *view, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The screen's own presentation of the kinds.
    static QString symbol(ActivityEntry::Kind kind);
    static QColor color(ActivityEntry::Kind kind);

private:
    int rowWidth(const QStyleOptionViewItem &option) const;

    QPointer<QAbstractItemView> m_view;
    // The number of detail lines of each detail text at one text width: the list asks every
    // row's size again and again (each layout, each change of the filter), and the answer only
    // changes with the width.
    mutable int m_linesWidth = -1;
    mutable QHash<QString, int> m_lines;
};
