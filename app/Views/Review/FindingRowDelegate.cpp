/*
 * Measures and paints finding rows as cards, one card for each category. rowHeight works out a
 * row's height from the width alone, so the results screen can give the list the full height of
 * all its rows. rowHeight and paint share textWidth, which takes the dot, the size text and the
 * action button out of the card's width. buttons gives the base one trailing button named
 * actionButton(), which paintButtons draws after the painter is restored; that name is what the
 * results screen matches when a button is clicked. Rows in a group stand one pixel apart, and only
 * the first and last rows have rounded corners.
 */
#include "Views/Review/FindingRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Review/FindingListModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using Theme::Color;
using Theme::TextStyle;

namespace {
// The unit's own: the row painters of a folder are built as one unit, and measure alike.
namespace FindingRow {
constexpr int kInsetH = Theme::RowMetrics::cardInset;
constexpr int kInsetV = 12;
constexpr int kGap = Theme::RowMetrics::wideGap;
constexpr int kDot = 8;
constexpr int kRowGap = 1;
constexpr qreal kRadius = 12;

QFont titleFont()
{
    return Theme::font(TextStyle::subheadline, QFont::Medium);
}
QFont detailFont()
{
    return Theme::font(TextStyle::caption);
}
QFont sizeFont()
{
    return Theme::font(TextStyle::subheadline, QFont::DemiBold);
}

// Severity 2 is red and 1 is orange; any other value is green.
QColor severityColor(int severity)
{
    switch (severity) {
    case 2:
        return Theme::color(Color::red);
    case 1:
        return Theme::color(Color::orange);
    default:
        return Theme::color(Color::green);
    }
}
}
}

// The headings stand over the cards, a little in from their edges, and the space above a
// heading is the space between one card and the next.
FindingRowDelegate::FindingRowDelegate(QObject *parent)
    : GroupedRowDelegate({.inset = 4, .above = 8, .aboveFirst = 0, .below = 6}, parent)
{
}

QRect FindingRowDelegate::cardRect(const QRect &rowRect, const QModelIndex &index) const
{
    // Every row except the last in its group gives up kRowGap at the bottom, which leaves the gap
    // between cards of one group.
    return rowRect.adjusted(0, 0, 0, index.data(FindingListModel::LastInGroupRole).toBool() ? 0 : -FindingRow::kRowGap);
}

QList<RowDelegate::Button> FindingRowDelegate::buttons(const QRect &rowRect, const QModelIndex &index) const
{
    const QString text = index.data(FindingListModel::ActionTextRole).toString();
    if (isHeading(index) || text.isEmpty())
        return {};
    // Headings and rows with no button text get no button; the button is placed against the card's
    // trailing edge, inset by kInsetH.
    return {trailingButton(cardRect(rowRect, index), FindingRow::kInsetH, actionButton(), text, QString())};
}

int FindingRowDelegate::textWidth(const QRect &card, const QModelIndex &index) const
{
    // For example, with a card spanning 0 to 500, an inset of 16, a button starting at 400, a gap
    // of 12, a size text 50 wide and a dot of 8: right is 400 − 12 = 388, then 388 − 62 = 326,
    // less the text start of 16 + 8 + 12 = 36, leaving 290.
    int right = card.right() + 1 - FindingRow::kInsetH;
    const QList<Button> rowButtons = buttons(card, index);
    if (!rowButtons.isEmpty())
        right = rowButtons.first().rect.left() - FindingRow::kGap;
    const QString size = index.data(FindingListModel::SizeRole).toString();
    if (!size.isEmpty())
        right -= QFontMetrics(FindingRow::sizeFont()).horizontalAdvance(size) + FindingRow::kGap;
    return qMax(0, right - (card.left() + FindingRow::kInsetH + FindingRow::kDot + FindingRow::kGap));
}

int FindingRowDelegate::rowHeight(const QModelIndex &index, int width) const
{
    if (isHeading(index))
        return headingHeight(index);
    // A card at the origin: the text width and the button's horizontal position depend only on the
    // width, so the height of 100 is only a placeholder.
    const QRect card(0, 0, width, 100);
    const int lines = int(detailLines(index.data(FindingListModel::DetailRole).toString(), FindingRow::detailFont(),
                                      textWidth(card, index))
                              .size());
    const int text = QFontMetrics(FindingRow::titleFont()).height()
                     + (lines ? 2 + lines * QFontMetrics(FindingRow::detailFont()).height() : 0);
    // The height of a button labelled "Fix" is used for every row's button.
    const int button = buttons(card, index).isEmpty() ? 0 : buttonSize(QStringLiteral("Fix")).height();
    // The taller of the text block and the button, plus padding above and below, plus the same row
    // gap that cardRect takes off every row except the last.
    return 2 * FindingRow::kInsetV + qMax(text, button)
           + (index.data(FindingListModel::LastInGroupRole).toBool() ? 0 : FindingRow::kRowGap);
}

QSize FindingRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The viewport's width when the option's widget is a view, which matches the width
    // fitListHeight passes to rowHeight.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return QSize(width, rowHeight(index, width));
}

void FindingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isHeading(index))
        return paintHeading(painter, option.rect, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card: rounded at the top of its first row and the bottom of its last, with a faint
    // outline, the rows one point apart.
    const QRect card = cardRect(option.rect, index);
    const bool first = index.data(FindingListModel::FirstInGroupRole).toBool();
    const bool last = index.data(FindingListModel::LastInGroupRole).toBool();
    QPainterPath shape;
    const QRectF r(card);
    shape.addRoundedRect(r, FindingRow::kRadius, FindingRow::kRadius);
    // Square corners where the card goes on above or below this row.
    const auto squared = [&](qreal top, qreal height) {
        QPainterPath p;
        p.addRect(QRectF(r.left(), top, r.width(), height));
        shape = shape.united(p);
    };
    if (!first)
        squared(r.top(), r.height() / 2);
    if (!last)
        squared(r.center().y(), r.height() / 2);
    painter->fillPath(shape, Theme::color(Color::controlBackground));
    painter->setPen(QPen(Theme::color(Color::secondaryLabel, 0.08), 1));
    painter->setBrush(Qt::NoBrush);
    // Shifted half a pixel so the one-pixel outline falls on pixel centres and stays crisp.
    painter->drawPath(shape.translated(0.5, 0.5));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Color::focusRing), 2));
        painter->drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }

    const int left = card.left() + FindingRow::kInsetH;
    painter->setPen(Qt::NoPen);
    painter->setBrush(FindingRow::severityColor(index.data(FindingListModel::SeverityRole).toInt()));
    // The dot is centred vertically on the card.
    painter->drawEllipse(QRect(left, card.center().y() - FindingRow::kDot / 2 + 1, FindingRow::kDot, FindingRow::kDot));

    const int x = left + FindingRow::kDot + FindingRow::kGap;
    const int width = textWidth(card, index);
    const QStringList lines =
        detailLines(index.data(FindingListModel::DetailRole).toString(), FindingRow::detailFont(), width);
    const int titleHeight = QFontMetrics(FindingRow::titleFont()).height();
    const int detailHeight = QFontMetrics(FindingRow::detailFont()).height();
    const int textHeight = titleHeight + (lines.isEmpty() ? 0 : 2 + int(lines.size()) * detailHeight);
    // The title and detail are centred as one block on the card's vertical middle.
    int y = card.center().y() - textHeight / 2 + 1;
    painter->setFont(FindingRow::titleFont());
    painter->setPen(Theme::color(Color::label));
    // A finding's title may be a name: shortened in the middle, it keeps both its ends.
    painter->drawText(QRect(x, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(Platform::visibleText(index.data().toString()), Qt::ElideMiddle,
                                                        width));
    y += titleHeight + 2;
    painter->setFont(FindingRow::detailFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    for (const QString &line : lines) {
        painter->drawText(QRect(x, y, width, detailHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += detailHeight;
    }

    const QString size = index.data(FindingListModel::SizeRole).toString();
    if (!size.isEmpty()) {
        // buttons applies cardRect to the row rect itself, so the button here has the same
        // position textWidth measured against.
        const QList<Button> rowButtons = buttons(option.rect, index);
        const int right = rowButtons.isEmpty() ? card.right() + 1 - FindingRow::kInsetH
                                               : rowButtons.first().rect.left() - FindingRow::kGap;
        painter->setPen(index.data(FindingListModel::LargeRole).toBool() ? Theme::color(Color::red)
                                                                         : Theme::color(Color::label));
        paintTrailingText(painter, card, right, FindingRow::sizeFont(), size);
    }
    painter->restore();
    // The buttons are painted after the painter is restored, with the base's own painter state.
    paintButtons(painter, option, index);
}
