#include "Views/Organise/FileRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Organise/FileListModel.h"

#include <QPainter>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kMargin = Theme::RowMetrics::screenInset;
constexpr int kPadding = Theme::RowMetrics::verticalPadding;
constexpr int kGap = Theme::RowMetrics::gap;
constexpr int kCheck = Theme::RowMetrics::checkBox - 1; // the dense file list takes a smaller check
constexpr int kSymbol = Theme::RowMetrics::symbol;
constexpr int kNarrowGap = Theme::RowMetrics::narrowGap; // between the name and the size
constexpr int kArrow = 10;                               // before the destination

QFont sizeFont()
{
    return Theme::font(TextStyle::subheadline, QFont::DemiBold);
}
}

FileRowDelegate::FileRowDelegate(QObject *parent) : CheckableRowDelegate(parent) { }

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = twoLineRowSize(kPadding);
    if (destinationOnItsOwnLine(QRect(0, 0, listWidth(option), size.height()), index))
        size.rheight() += 2 + QFontMetrics(captionFont()).height();
    return size;
}

int FileRowDelegate::textLeft(const QRect &rowRect)
{
    return rowRect.left() + kMargin + kCheck + kGap + kSymbol + kGap;
}

int FileRowDelegate::sizeRight(const QRect &rowRect, const QModelIndex &index) const
{
    return buttons(rowRect, index).first().rect.left() - kGap;
}

namespace {
int needs(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(Platform::visibleText(text)) + 1;
}

int sizeWidth(const QModelIndex &index)
{
    return QFontMetrics(sizeFont()).horizontalAdvance(index.data(FileListModel::SizeRole).toString()) + kNarrowGap;
}
}

// As paintNameAndFigure decides it: the name would be left a few letters beside the size.
bool FileRowDelegate::sizeBelowName(const QRect &rowRect, const QModelIndex &index) const
{
    const int room = sizeRight(rowRect, index) - textLeft(rowRect);
    return needs(nameFont(), index.data().toString()) > room - sizeWidth(index);
}

// Where the name takes its whole line and the size goes down beside the destination, a
// destination that the size would cut takes the line, and the size a line of its own below.
bool FileRowDelegate::destinationOnItsOwnLine(const QRect &rowRect, const QModelIndex &index) const
{
    if (!sizeBelowName(rowRect, index))
        return false;
    const int room = sizeRight(rowRect, index) - textLeft(rowRect) - sizeWidth(index);
    return kArrow + 4 + needs(captionFont(), index.data(FileListModel::DestinationRole).toString()) > room;
}

QRect FileRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &) const
{
    return checkAt(rowRect, kMargin, kCheck);
}

QList<RowDelegate::Button> FileRowDelegate::buttons(const QRect &rowRect, const QModelIndex &) const
{
    return {trailingSymbolButton(rowRect, kMargin, revealButton(), QStringLiteral("folder"), tr("Reveal in Finder"))};
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintRoundedHighlight(painter, option, QColor());
    paintCheck(painter, checkRect(option.rect, index), index.data(FileListModel::ChosenRole).toBool(), CheckShape::box);

    int x = option.rect.left() + kMargin + kCheck + kGap;
    paintSymbol(painter, centredIn(option.rect, x, QSize(kSymbol, kSymbol)),
                index.data(FileListModel::SymbolRole).toString(), Theme::color(Color::secondaryLabel));
    x += kSymbol + kGap;

    const int right = sizeRight(option.rect, index);
    const QString size = index.data(FileListModel::SizeRole).toString();
    // The name takes its line up to the button where the size beside it would leave it a few
    // letters; the size then goes under it, beside the destination, or under that where it
    // would cut the destination.
    const bool stacked = destinationOnItsOwnLine(option.rect, index);
    painter->setPen(Theme::color(Color::label));
    const int top = option.rect.top() + kPadding;
    QRect pathLine;
    if (stacked) {
        pathLine = paintName(painter, x, top, qMax(0, right - x), index.data().toString(),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, Qt::ElideMiddle);
        painter->setPen(Theme::color(Color::label));
        paintTrailingText(painter, pathLine.translated(0, pathLine.height() + 2), right, sizeFont(), size);
    } else if (sizeBelowName(option.rect, index)) {
        pathLine = paintNameAndFigure(painter, option.rect, x, top, right, index.data().toString(), sizeFont(), size);
    } else {
        // The size stands on the name's line rather than midway down the row, where it would
        // lie over the end of a destination given the line's whole width.
        const QString name = index.data().toString();
        pathLine = paintName(painter, x, top, qMax(0, right - sizeWidth(index) - x), name,
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, Qt::ElideMiddle);
        painter->setPen(Theme::color(Color::label));
        paintTrailingText(painter, QRect(x, top, right - x, QFontMetrics(nameFont()).height()), right, sizeFont(),
                          size);
        pathLine.setRight(right);
    }
    const int textWidth = pathLine.width();
    paintSymbol(painter, QRect(x, pathLine.top() + (pathLine.height() - kArrow) / 2 + 1, kArrow, kArrow),
                QStringLiteral("arrow.right"), Theme::color(Color::secondaryLabel));
    const int pathLeft = x + kArrow + 4;
    const int pathWidth = qMax(0, x + textWidth - pathLeft);
    painter->setFont(captionFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(pathLeft, pathLine.top(), pathWidth, pathLine.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(Platform::visibleText(
                                                            index.data(FileListModel::DestinationRole).toString()),
                                                        Qt::ElideMiddle, pathWidth));
    painter->restore();
    paintButtons(painter, option, index);
}
