#include "Views/Organise/FileRowDelegate.h"

#include "Platform/PathText.h"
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
}

FileRowDelegate::FileRowDelegate(QObject *parent) : CheckableRowDelegate(parent) { }

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return twoLineRowSize(kPadding);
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

    const QList<Button> rowButtons = buttons(option.rect, index);
    const int sizeRight = rowButtons.first().rect.left() - kGap;
    // The name takes its line up to the button where the size beside it would leave it a few
    // letters; the size then goes under it, beside the destination.
    painter->setPen(Theme::color(Color::label));
    const QRect pathLine = paintNameAndFigure(painter, option.rect, x, option.rect.top() + kPadding, sizeRight,
                                              index.data().toString(),
                                              Theme::font(TextStyle::subheadline, QFont::DemiBold),
                                              index.data(FileListModel::SizeRole).toString());
    const int textWidth = pathLine.width();
    constexpr int kArrow = 10;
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
