/*
 * Paints each category row of the organiser: a highlight when the row is selected, a round check
 * read from TickedRole, the category's symbol, then the name and size on the first line and the
 * file count below. Row height and the check's place come from the CheckableRowDelegate helpers,
 * fed with this unit's metrics. Because paint draws the check through checkRect, the mark sits
 * exactly where checkRect says.
 */
#include "Views/Organise/ProposalRowDelegate.h"

#include "Platform/Theme.h"
#include "Views/Organise/ProposalListModel.h"

#include <QPainter>

using Theme::Color;
using Theme::TextStyle;

namespace {
// The unit's own: the row painters of a folder are built as one unit, and measure alike.
namespace ProposalRow {
constexpr int kMargin = Theme::RowMetrics::sideColumnInset;
constexpr int kPadding = 7;
constexpr int kGap = Theme::RowMetrics::narrowGap;
constexpr int kCheck = Theme::RowMetrics::checkBox;
constexpr int kSymbol = Theme::RowMetrics::symbol;
}
}

ProposalRowDelegate::ProposalRowDelegate(QObject *parent) : CheckableRowDelegate(parent) { }

QSize ProposalRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Depends only on the padding, so every row has the same height whatever its text.
    return twoLineRowSize(ProposalRow::kPadding);
}

QRect ProposalRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &) const
{
    // paint draws the check in this same rect.
    return checkAt(rowRect, ProposalRow::kMargin, ProposalRow::kCheck);
}

void ProposalRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // save and restore keep the pen, font and render-hint changes below from reaching whatever is
    // painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selected rows get the accent colour at 0.16; other rows pass an invalid QColor.
    paintRoundedHighlight(painter, option,
                          option.state & QStyle::State_Selected ? Theme::color(Color::accent, 0.16) : QColor());
    paintCheck(painter, checkRect(option.rect, index), index.data(ProposalListModel::TickedRole).toBool(),
               CheckShape::circle);

    // x moves from left to right: past the margin, the check and a gap to reach the symbol, then
    // past the symbol and another gap to reach the text.
    int x = option.rect.left() + ProposalRow::kMargin + ProposalRow::kCheck + ProposalRow::kGap;
    paintSymbol(painter, centredIn(option.rect, x, QSize(ProposalRow::kSymbol, ProposalRow::kSymbol)),
                index.data(ProposalListModel::SymbolRole).toString(), Theme::color(Color::accent));
    x += ProposalRow::kSymbol + ProposalRow::kGap;

    // Where a large desktop font leaves the category's name no room beside its size, the size
    // goes down beside the count: neither is cut at its end ("Docume…").
    painter->setPen(Theme::color(Color::secondaryLabel));
    // The right bound is right() + 1 because QRect::right() is inclusive. The call returns the
    // rect left for the second line, which may already hold the size when the first line had no
    // room for it.
    const QRect countLine = paintNameAndFigure(painter, option.rect, x, option.rect.top() + ProposalRow::kPadding,
                                               option.rect.right() + 1 - ProposalRow::kMargin, index.data().toString(),
                                               Theme::font(TextStyle::caption, QFont::DemiBold),
                                               index.data(ProposalListModel::SizeRole).toString());
    painter->setFont(captionFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    // The count is elided to the width left on its line, so it cannot run into a size placed
    // there.
    painter->drawText(countLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(index.data(ProposalListModel::FileCountRole).toString(),
                                                        Qt::ElideRight, countLine.width()));
    painter->restore();
}
