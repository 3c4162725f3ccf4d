/*
 * Paints one junk category row: a highlight, a tick indicator, the category's symbol, its name
 * with its size, and an item count below. The indicator's place comes from indicatorRect alone,
 * for both paint and checkRect, so the place that is drawn and the rectangle reported for clicks
 * are the same. A category with nothing tickable gets neither an indicator nor a check rectangle.
 * Colour comes from JunkLook by the category id.
 */
#include "Views/Clean/JunkCategoryRowDelegate.h"

#include "Platform/Theme.h"
#include "Views/Clean/JunkCategoryListModel.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkLook.h"

#include <QPainter>

using Theme::Color;
using Theme::TextStyle;

namespace {
// The unit's own: the row painters of a folder are built as one unit, and measure alike.
namespace JunkCategoryRow {
constexpr int kSideMargin = Theme::RowMetrics::sideColumnInset;
constexpr int kVerticalMargin = 7;
constexpr int kSpacing = Theme::RowMetrics::narrowGap;
constexpr int kIndicatorSize = Theme::RowMetrics::checkBox;
constexpr int kIconColumn = 20;

// The singular is used only for exactly one; zero reads "0 items".
QString itemCountText(qint64 count)
{
    return count == 1 ? JunkCategoryRowDelegate::tr("1 item") : JunkCategoryRowDelegate::tr("%1 items").arg(count);
}

// Partial gives a minus and all gives a checkmark; none, and any value outside the enum, fall
// through to the empty circle.
QString indicatorSymbol(JunkCleanerVM::SelectionState state)
{
    switch (state) {
    case JunkCleanerVM::SelectionState::partial:
        return QStringLiteral("minus.circle.fill");
    case JunkCleanerVM::SelectionState::all:
        return QStringLiteral("checkmark.circle.fill");
    case JunkCleanerVM::SelectionState::none:
        break;
    }
    return QStringLiteral("circle");
}
}
}

JunkCategoryRowDelegate::JunkCategoryRowDelegate(QObject *parent) : CheckableRowDelegate(parent) { }

QSize JunkCategoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every category row has the same height.
    return twoLineRowSize(JunkCategoryRow::kVerticalMargin);
}

QRect JunkCategoryRowDelegate::indicatorRect(const QRect &rowRect)
{
    return checkAt(rowRect, JunkCategoryRow::kSideMargin, JunkCategoryRow::kIndicatorSize);
}

void JunkCategoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor highlight;
    // Neither selected nor hovered leaves the colour default-constructed, and that is what
    // paintRoundedHighlight receives.
    if (option.state & QStyle::State_Selected)
        highlight = Theme::color(Color::accent, 0.2);
    else if (option.state & QStyle::State_MouseOver)
        highlight = Theme::color(Color::secondaryLabel, 0.08);
    paintRoundedHighlight(painter, option, highlight);

    const QColor tint = JunkLook::categoryColor(index.data(JunkCategoryListModel::IdRole).toString());
    const auto state = JunkCleanerVM::SelectionState(index.data(JunkCategoryListModel::SelectionStateRole).toInt());
    const bool tickable = index.data(JunkCategoryListModel::TickableRole).toBool();
    // A category with nothing that may be ticked (all of it already in the Trash) shows no
    // indicator to click.
    const QRect indicator = indicatorRect(option.rect);
    if (tickable) {
        // Nothing ticked draws in faint grey, while a partial or full tick takes the category's
        // tint. The nested save keeps the kFadedCheck opacity, used while checksLive() is false,
        // on the indicator alone.
        const QColor indicatorColor =
            state == JunkCleanerVM::SelectionState::none ? Theme::color(Color::secondaryLabel, 0.4) : tint;
        painter->save();
        if (!checksLive())
            painter->setOpacity(kFadedCheck);
        paintSymbol(painter, indicator, JunkCategoryRow::indicatorSymbol(state), indicatorColor);
        painter->restore();
    }

    const int iconLeft = indicator.right() + 1 + JunkCategoryRow::kSpacing;
    const int iconSize = 16;
    // The 16-pixel symbol sits (20 − 16) / 2 = 2 pixels into its 20-pixel column.
    paintSymbol(painter,
                centredIn(option.rect, iconLeft + (JunkCategoryRow::kIconColumn - iconSize) / 2,
                          QSize(iconSize, iconSize)),
                index.data(JunkCategoryListModel::IconRole).toString(), tint);

    // A category's name cut at its end ("User Cach…") no longer says what it holds: where a
    // large desktop font leaves it no room beside the size, the size goes down beside the count.
    const int textLeft = iconLeft + JunkCategoryRow::kIconColumn + JunkCategoryRow::kSpacing;
    painter->setPen(tint);
    // The tint is set as the pen before the call. The rectangle returned is the line where the
    // count is then drawn.
    const QRect countLine =
        paintNameAndFigure(painter, option.rect, textLeft, option.rect.top() + JunkCategoryRow::kVerticalMargin,
                           option.rect.right() + 1 - JunkCategoryRow::kSideMargin,
                           index.data(Qt::DisplayRole).toString(), Theme::font(TextStyle::caption, QFont::DemiBold),
                           index.data(JunkCategoryListModel::SizeTextRole).toString());
    painter->setFont(captionFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    // The count is drawn in the caption font and the secondary label colour, whatever the
    // category's tint.
    painter->drawText(countLine, Qt::AlignLeft | Qt::AlignVCenter,
                      JunkCategoryRow::itemCountText(index.data(JunkCategoryListModel::ItemCountRole).toLongLong()));
    painter->restore();
}

QRect JunkCategoryRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &index) const
{
    // The rectangle stays empty for a category with nothing tickable, just as paint draws no
    // indicator there.
    return index.data(JunkCategoryListModel::TickableRole).toBool() ? indicatorRect(rowRect) : QRect();
}
