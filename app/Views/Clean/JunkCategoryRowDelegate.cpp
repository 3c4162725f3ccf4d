#include "Views/Clean/JunkCategoryRowDelegate.h"

#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "Views/Clean/JunkCategoryListModel.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"

#include <QPainter>
#include <QPainterPath>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kSideMargin = 10;
constexpr int kVerticalMargin = 7;
constexpr int kSpacing = 10;
constexpr int kIndicatorSize = 16;
constexpr int kIconColumn = 20;

QString itemCountText(qint64 count)
{
    return count == 1 ? JunkCategoryRowDelegate::tr("1 item") : JunkCategoryRowDelegate::tr("%1 items").arg(count);
}

QString indicatorSymbol(JunkCleanerVM::SelectionState state)
{
    switch (state) {
    case JunkCleanerVM::SelectionState::partial: return QStringLiteral("minus.circle.fill");
    case JunkCleanerVM::SelectionState::all: return QStringLiteral("checkmark.circle.fill");
    case JunkCleanerVM::SelectionState::none: break;
    }
    return QStringLiteral("circle");
}
}

JunkCategoryRowDelegate::JunkCategoryRowDelegate(QObject *parent) : CheckableRowDelegate(parent)
{
}

QSize JunkCategoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return twoLineRowSize(kVerticalMargin);
}

QRect JunkCategoryRowDelegate::indicatorRect(const QRect &rowRect)
{
    return checkAt(rowRect, kSideMargin, kIndicatorSize);
}

void JunkCategoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(4, 1, -4, -1);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(row), 6, 6);
    if (option.state & QStyle::State_Selected)
        painter->fillPath(shape, Theme::color(Color::accent, 0.2));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillPath(shape, Theme::color(Color::secondaryLabel, 0.08));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Color::focusRing), 2));
        painter->drawPath(shape);
    }

    const QColor tint = JunkCleanerView::categoryColor(index.data(JunkCategoryListModel::IdRole).toString());
    const qreal ratio = painter->device()->devicePixelRatioF();
    const auto state = JunkCleanerVM::SelectionState(index.data(JunkCategoryListModel::SelectionStateRole).toInt());
    const bool tickable = index.data(JunkCategoryListModel::TickableRole).toBool();
    // A category with nothing that may be ticked (all of it already in the Trash) shows no
    // indicator to click.
    const QRect indicator = indicatorRect(option.rect);
    if (tickable) {
        const QColor indicatorColor = state == JunkCleanerVM::SelectionState::none
                                          ? Theme::color(Color::secondaryLabel, 0.4)
                                          : tint;
        painter->drawPixmap(indicator.topLeft(),
                            AppPlatform::Symbols::pixmap(indicatorSymbol(state), kIndicatorSize, indicatorColor, ratio));
    }

    const int iconLeft = indicator.right() + 1 + kSpacing;
    const int iconSize = 16;
    painter->drawPixmap(QPoint(iconLeft + (kIconColumn - iconSize) / 2, option.rect.center().y() - iconSize / 2 + 1),
                        AppPlatform::Symbols::pixmap(index.data(JunkCategoryListModel::IconRole).toString(), iconSize,
                                                     tint, ratio));

    const QFont sizeFont = Theme::font(TextStyle::caption, QFont::DemiBold);
    const QString size = index.data(JunkCategoryListModel::SizeTextRole).toString();
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
    const int right = option.rect.right() - kSideMargin;
    painter->setFont(sizeFont);
    painter->setPen(tint);
    painter->drawText(QRect(right - sizeWidth, option.rect.top(), sizeWidth + 1, option.rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, size);

    const int textLeft = iconLeft + kIconColumn + kSpacing;
    const int textWidth = qMax(0, right - sizeWidth - kSpacing - textLeft);
    const QFont titleFont = Theme::font(TextStyle::subheadline, QFont::Medium);
    const QFont countFont = Theme::font(TextStyle::caption);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int top = option.rect.top() + kVerticalMargin;
    painter->setFont(titleFont);
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        textWidth));
    painter->setFont(countFont);
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(textLeft, top + titleHeight + 2, textWidth, painter->fontMetrics().height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      itemCountText(index.data(JunkCategoryListModel::ItemCountRole).toLongLong()));
    painter->restore();
}

QRect JunkCategoryRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &index) const
{
    return index.data(JunkCategoryListModel::TickableRole).toBool() ? indicatorRect(rowRect) : QRect();
}
