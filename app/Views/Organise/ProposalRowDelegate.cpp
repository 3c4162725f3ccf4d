#include "Views/Organise/ProposalRowDelegate.h"

#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "Views/Organise/ProposalListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kMargin = 10;
constexpr int kPadding = 7;
constexpr int kGap = 10;
constexpr int kCheck = 16;
constexpr int kSymbol = 18;
}

ProposalRowDelegate::ProposalRowDelegate(QObject *parent) : CheckableRowDelegate(parent)
{
}

QSize ProposalRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return twoLineRowSize(kPadding);
}

QRect ProposalRowDelegate::checkRect(const QRect &rowRect, const QModelIndex &) const
{
    return checkAt(rowRect, kMargin, kCheck);
}

void ProposalRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(4, 1, -4, -1);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected || (option.state & QStyle::State_HasFocus)) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row), 6, 6);
        if (selected)
            painter->fillPath(shape, Theme::color(Color::accent, 0.16));
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(Theme::color(Color::focusRing), 2));
            painter->drawPath(shape);
        }
    }
    paintCheck(painter, checkRect(option.rect, index), index.data(ProposalListModel::TickedRole).toBool(), CheckShape::circle);

    int x = option.rect.left() + kMargin + kCheck + kGap;
    const QColor accent = Theme::color(Color::accent);
    painter->drawPixmap(x, option.rect.center().y() - kSymbol / 2 + 1,
                        AppPlatform::Symbols::pixmap(index.data(ProposalListModel::SymbolRole).toString(), kSymbol, accent,
                                                     painter->device()->devicePixelRatioF()));
    x += kSymbol + kGap;

    const QFont sizeFont = Theme::font(TextStyle::caption, QFont::DemiBold);
    const QString size = index.data(ProposalListModel::SizeRole).toString();
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
    const int right = option.rect.right() + 1 - kMargin;
    painter->setFont(sizeFont);
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(right - sizeWidth, option.rect.top(), sizeWidth, option.rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, size);

    const int textWidth = qMax(0, right - sizeWidth - kGap - x);
    const QFont nameFont = Theme::font(TextStyle::subheadline, QFont::Medium);
    const QFont countFont = Theme::font(TextStyle::caption);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int top = option.rect.top() + kPadding;
    painter->setFont(nameFont);
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    painter->setFont(countFont);
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(x, top + nameHeight + 2, textWidth, QFontMetrics(countFont).height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(index.data(ProposalListModel::FileCountRole).toString(),
                                                        Qt::ElideRight, textWidth));
    painter->restore();
}
