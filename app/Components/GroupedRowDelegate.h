#pragma once

#include "Components/RowDelegate.h"

#include <QFont>
#include <QStringList>

// The base of the delegates of grouped lists (GroupedListModel): a heading row shows its text
// in the secondary colour, in small bold type, standing on the space below it, with room above
// that sets the groups apart; the rows of the items are the subclass's. Each list says how far
// its headings are set in and how much room they take above and below.
class GroupedRowDelegate : public RowDelegate
{
    Q_OBJECT

public:
    struct HeadingSpacing
    {
        int inset = 0;      // from the row's left and right edges
        int above = 0;      // between the rows of one group and the next heading
        int aboveFirst = 0; // above the heading that opens the list
        int below = 0;      // between a heading and its group's first row
    };

    explicit GroupedRowDelegate(const HeadingSpacing &spacing, QObject *parent = nullptr);

    static bool isHeading(const QModelIndex &index);

    // A detail as the rows show it: wrapped at `width`, at most two lines, the last cut short.
    static QStringList detailLines(const QString &detail, const QFont &font, int width);

protected:
    // The height of the heading row at `index`.
    int headingHeight(const QModelIndex &index) const;
    // Paints the heading row at `index` in `row`.
    void paintHeading(QPainter *painter, const QRect &row, const QModelIndex &index) const;

private:
    static QFont headingFont();

    HeadingSpacing m_spacing;
};
