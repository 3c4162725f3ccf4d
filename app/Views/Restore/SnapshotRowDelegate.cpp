/*
 * Sizes, lays out and paints a snapshot row: a rounded panel holding a clock symbol, the elided
 * display text and one trailing "Open" button. sizeHint and panelRect both leave kRowGap below
 * every row but the last, so the panel drawn and the button placed share one rectangle. paint
 * draws the panel and text inside a saved painter state, then hands the buttons to paintButtons.
 */
#include "Views/Restore/SnapshotRowDelegate.h"

#include "Platform/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHorizontalMargin = Theme::RowMetrics::cardInset;
constexpr int kVerticalMargin = 10;
constexpr int kSymbolSize = Theme::RowMetrics::symbol;
constexpr int kSpacing = 6;
constexpr qreal kRadius = 10;

QString openText()
{
    return SnapshotRowDelegate::tr("Open");
}
}

SnapshotRowDelegate::SnapshotRowDelegate(QObject *parent) : RowDelegate(parent) { }

QSize SnapshotRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int text = QFontMetrics(Theme::font(Theme::TextStyle::subheadline)).height();
    // The row is as tall as its tallest part (symbol, one line of subheadline text or the button),
    // plus a margin above and below.
    const int content = qMax(qMax(kSymbolSize, text), buttonSize(openText()).height());
    return QSize(200, content + 2 * kVerticalMargin + (isLastRow(index) ? 0 : kRowGap));
}

QRect SnapshotRowDelegate::panelRect(const QRect &rowRect, const QModelIndex &index) const
{
    return rowRect.adjusted(0, 0, 0, isLastRow(index) ? 0 : -kRowGap);
}

QList<RowDelegate::Button> SnapshotRowDelegate::buttons(const QRect &rowRect, const QModelIndex &index) const
{
    return {trailingButton(panelRect(rowRect, index), kHorizontalMargin, openButton(), openText(), QString())};
}

void SnapshotRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect panel = panelRect(option.rect, index);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(panel), kRadius, kRadius);
    painter->fillPath(shape, Theme::color(Theme::Color::controlBackground, 0.5));
    // The row the keyboard is on is marked, so Return (which opens it) has a visible target.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
        painter->drawPath(shape);
    }

    const int left = panel.left() + kHorizontalMargin;
    paintSymbol(painter, centredIn(panel, left, QSize(kSymbolSize, kSymbolSize)),
                QStringLiteral("clock.arrow.circlepath"), Theme::color(Theme::Color::accent));

    const QList<Button> rowButtons = buttons(option.rect, index);
    const int textLeft = left + kSymbolSize + kSpacing;
    // The text stops one spacing short of the first button, or at the right margin when there is
    // none; qMax keeps the width at zero when the button crowds it out.
    const int textRight = rowButtons.isEmpty() ? panel.right() - kHorizontalMargin
                                               : rowButtons.first().rect.left() - kSpacing;
    const QRect textRect(textLeft, panel.top(), qMax(0, textRight - textLeft), panel.height());
    painter->setFont(Theme::font(Theme::TextStyle::subheadline));
    painter->setPen(Theme::color(Theme::Color::label));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        textRect.width()));
    // Restored before the buttons, so they do not start from this row's font, pen and
    // antialiasing.
    painter->restore();
    paintButtons(painter, option, index);
}
