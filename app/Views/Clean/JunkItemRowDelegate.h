#pragma once

#include "Components/CheckableRowDelegate.h"

// A junk item's row: its check box, a symbol for its kind, its name over its whole path
// (shortened in the middle), its size coloured by how large it is, and a button that shows it in
// the file browser. An item already in the Trash has no check box and says so instead.
class JunkItemRowDelegate : public CheckableRowDelegate
{
    Q_OBJECT

public:
    explicit JunkItemRowDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<Button> buttons(const QRect &rowRect, const QModelIndex &index) const override;
    // The check box, where the item may be ticked.
    QRect checkRect(const QRect &rowRect, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QString revealButton() { return QStringLiteral("reveal"); }
    // Where the check box of a row drawn in rowRect lies.
    static QRect checkBoxRect(const QRect &rowRect);

private:
    // Where the texts of a row start.
    static int textLeft(const QRect &rowRect, bool tickable);
    // Whether a row in the Trash of this width puts its note on a line of its own, below its
    // name and above its path: beside the size it would be cut.
    bool noteOnItsOwnLine(int width) const;
    bool isStacked(const QRect &rowRect, const QModelIndex &index) const;
    // The band of the name: the whole row, or its first line where the row is stacked.
    QRect firstLine(const QRect &rowRect, const QModelIndex &index) const;
    // The line of a row the size and the button stand on: the name's, or in a stacked row whose
    // name they would cut, the note's, or the path's where they would cut the note.
    enum class SizeLine { name, note, path };
    SizeLine sizeLine(const QRect &rowRect, const QModelIndex &index) const;
    QRect sizeBand(const QRect &rowRect, const QModelIndex &index) const;
};
