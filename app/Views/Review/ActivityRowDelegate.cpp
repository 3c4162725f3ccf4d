/*
 * Measures and paints the activity log's rows. sizeHint and paint derive the text column the same
 * way: the row's width less both margins, the kind's circle, two gaps and the fixed age column, so
 * the height reserved for a row fits what paint draws in it. Headings are measured and painted by
 * the GroupedRowDelegate base; an entry's kind, timestamp, title, size and detail are read through
 * ActivityListModel roles. sizeHint keeps the detail line counts in the two mutable members, which
 * act as a cache for one text width and are emptied when the width changes or the cache grows too
 * large.
 */
#include "Views/Review/ActivityRowDelegate.h"

#include "Platform/SymbolIcons.h"
#include "Platform/System/Clock.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Services/ActivityStore.h"
#include "Views/Review/ActivityListModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using Theme::Color;
using Theme::TextStyle;

namespace {
// Row measures come from the theme's shared row metrics; kLineGap is the space between the title,
// a tag on its own line and the detail lines.
constexpr int kMargin = Theme::RowMetrics::screenInset;
constexpr int kPadding = Theme::RowMetrics::verticalPadding;
constexpr int kCircle = Theme::RowMetrics::largeSymbol;
constexpr int kGap = Theme::RowMetrics::wideGap;
constexpr int kLineGap = 3;

QFont titleFont()
{
    return Theme::font(TextStyle::subheadline, QFont::DemiBold);
}
QFont detailFont()
{
    return Theme::font(TextStyle::caption);
}
QFont tagFont()
{
    return Theme::font(TextStyle::caption, QFont::DemiBold);
}
QFont timeFont()
{
    return Theme::font(TextStyle::caption2);
}

// The size tag's width: its text and the tag's padding.
int tagWidth(const QString &size)
{
    // An empty size gives a width of zero, so a row with no size keeps the whole text width for
    // its title; otherwise 12 pixels of padding are added to the text's advance.
    return size.isEmpty() ? 0 : QFontMetrics(tagFont()).horizontalAdvance(size) + 12;
}

// Whether the size tag takes a line of its own under the title: beside a title that a larger
// font widened, it would leave the title only part of its words.
bool tagUnderTitle(const QString &title, const QString &size, int textWidth)
{
    // The test uses the full title's width, before any eliding, and the same 6-pixel space that
    // paint leaves between title and tag. For example, with a text width of 200, a title 150 wide
    // and a tag 60 wide, 150 + 6 + 60 = 216 > 200, so the tag goes under the title.
    return !size.isEmpty() && QFontMetrics(titleFont()).horizontalAdvance(title) + 6 + tagWidth(size) > textWidth;
}

int tagHeight()
{
    // The tag is 4 pixels taller than a line of its font.
    return QFontMetrics(tagFont()).height() + 4;
}

// The widest age text, so that the text column does not shift from row to row.
int timeColumnWidth()
{
    // The larger of the two sample strings' widths in the age font; paint elides every age text to
    // this width, so longer ages are cut rather than widening the column.
    const QFontMetrics fm(timeFont());
    return qMax(fm.horizontalAdvance(QStringLiteral("Yesterday")),
                fm.horizontalAdvance(QStringLiteral("Dec 30, 2026")));
}
}

// The view is held in a QPointer, so rowWidth falls back to the option's rect once the view has
// been destroyed.
ActivityRowDelegate::ActivityRowDelegate(QAbstractItemView *view, QObject *parent)
    : GroupedRowDelegate({.inset = kMargin, .above = 12, .aboveFirst = 12, .below = 4}, parent)
    , m_view(view)
{
}

// Names handed to AppPlatform::Symbols::pixmap; a value outside the listed kinds gets an empty
// name.
QString ActivityRowDelegate::symbol(ActivityEntry::Kind kind)
{
    switch (kind) {
    case ActivityEntry::Kind::backup:
        return QStringLiteral("arrow.clockwise.circle.fill");
    case ActivityEntry::Kind::clean:
        return QStringLiteral("trash.fill");
    case ActivityEntry::Kind::organise:
        return QStringLiteral("folder.badge.gearshape");
    case ActivityEntry::Kind::appRemove:
        return QStringLiteral("app.badge.minus");
    case ActivityEntry::Kind::scan:
        return QStringLiteral("magnifyingglass.circle.fill");
    }
    return QString();
}

// A value outside the listed kinds gets the secondary label colour.
QColor ActivityRowDelegate::color(ActivityEntry::Kind kind)
{
    switch (kind) {
    case ActivityEntry::Kind::backup:
        return Theme::color(Color::blue);
    case ActivityEntry::Kind::clean:
        return Theme::color(Color::orange);
    case ActivityEntry::Kind::organise:
        return Theme::color(Color::teal);
    case ActivityEntry::Kind::appRemove:
        return Theme::color(Color::purple);
    case ActivityEntry::Kind::scan:
        return Theme::color(Color::green);
    }
    return Theme::color(Color::secondaryLabel);
}

// Rows are measured at the list's visible width; the option's rect is used only when there is no
// view.
int ActivityRowDelegate::rowWidth(const QStyleOptionViewItem &option) const
{
    if (m_view)
        return m_view->viewport()->width();
    return option.rect.width();
}

QSize ActivityRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = rowWidth(option);
    if (isHeading(index))
        return QSize(width, headingHeight(index));
    // Must equal the text width paint computes. For example, at a width of 600 with a margin of
    // 20, a circle of 32, a gap of 12 and an age column of 80, the text gets 600 − 40 − 32 − 24 −
    // 80 = 424 pixels.
    const int textWidth = width - 2 * kMargin - kCircle - 2 * kGap - timeColumnWidth();
    // A new width makes every cached count stale; the size limit of four times the store's maximum
    // entry count keeps the cache from growing without bound as detail texts come and go.
    if (textWidth != m_linesWidth || m_lines.size() > 4 * ActivityStore::maxEntries) {
        m_lines.clear();
        m_linesWidth = textWidth;
    }
    const QString detail = index.data(ActivityListModel::DetailRole).toString();
    auto known = m_lines.constFind(detail);
    if (known == m_lines.constEnd())
        known = m_lines.insert(detail, int(detailLines(detail, detailFont(), textWidth).size()));
    const int lines = *known;
    // The title's height, plus one gap and the detail lines when there are any; an entry with no
    // detail adds nothing below the title.
    int text = QFontMetrics(titleFont()).height()
               + (lines ? kLineGap + lines * QFontMetrics(detailFont()).height() : 0);
    // The same title text and size that paint uses, so a tag placed under the title also has its
    // line reserved here.
    if (tagUnderTitle(Platform::visibleText(index.data().toString()),
                      index.data(ActivityListModel::SizeRole).toString(), textWidth))
        text += kLineGap + tagHeight();
    // Never shorter than the circle, so an entry with no detail is still as tall as its symbol
    // plus padding.
    return QSize(width, 2 * kPadding + qMax(kCircle, text));
}

void ActivityRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isHeading(index))
        return paintHeading(painter, option.rect, index);

    // Paired with restore at the end, so fonts, pens and brushes set for this entry do not leak
    // into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The entry the keys are on, ringed as every list rings it.
    paintRoundedHighlight(painter, option, QColor());
    const QRect row = option.rect;
    const int left = row.left() + kMargin;
    const int right = row.right() + 1 - kMargin;

    const auto kind = static_cast<ActivityEntry::Kind>(index.data(ActivityListModel::KindRole).toInt());
    const QColor tint = color(kind);
    const QRect circle(left, row.top() + kPadding, kCircle, kCircle);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::withOpacity(tint, 0.12));
    painter->drawEllipse(circle);
    // The symbol is two pixels larger than subheadline text and is centred on the circle with a
    // one-pixel nudge.
    const int symbolSize = Theme::pixelSize(TextStyle::subheadline) + 2;
    // Rendered at the device's pixel ratio so the symbol stays sharp on high-density screens.
    painter->drawPixmap(circle.center().x() - symbolSize / 2 + 1, circle.center().y() - symbolSize / 2 + 1,
                        AppPlatform::Symbols::pixmap(symbol(kind), symbolSize, tint,
                                                     painter->device()->devicePixelRatioF()));

    // The age, on the right at the height of the title.
    const QFontMetrics titleMetrics(titleFont());
    const int timeWidth = timeColumnWidth();
    const QDateTime timestamp = index.data(ActivityListModel::TimestampRole).toDateTime();
    // A throwaway entry that carries only the timestamp, so that the age text comes from
    // ActivityEntry::relativeTime against Platform::Clock::now().
    ActivityEntry aged;
    aged.timestamp = timestamp;
    painter->setFont(timeFont());
    painter->setPen(Theme::color(Color::secondaryLabel, 0.7));
    // The age sits in the fixed column at the right, with the same top and height as the title
    // line.
    const QRect timeRect(right - timeWidth, row.top() + kPadding, timeWidth, titleMetrics.height());
    painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(aged.relativeTime(Platform::Clock::now()), Qt::ElideRight,
                                                        timeWidth));

    // The title, then the size tag beside it, or under it where both do not fit.
    const int textLeft = circle.right() + 1 + kGap;
    const int textRight = timeRect.left() - kGap;
    // Clamped at zero so a very narrow row does not produce a negative width.
    const int textWidth = qMax(0, textRight - textLeft);
    const QString size = index.data(ActivityListModel::SizeRole).toString();
    // A line break in a stored title would run it into the detail below.
    const QString title = Platform::visibleText(index.data().toString());
    // Decided from the full title, as in sizeHint. Beside the title, the tag takes its width plus
    // the 6-pixel space out of the eliding width; under it, or with no size, the title may use the
    // whole text width.
    const bool tagBelow = tagUnderTitle(title, size, textWidth);
    // A title names what was worked on: shortened in the middle, it keeps both its ends.
    const QString shownTitle =
        titleMetrics.elidedText(title, Qt::ElideMiddle,
                                tagBelow || size.isEmpty() ? textWidth : textWidth - tagWidth(size) - 6);
    painter->setFont(titleFont());
    painter->setPen(Theme::color(Color::label));
    const QRect titleRect(textLeft, row.top() + kPadding, textWidth, titleMetrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, shownTitle);
    // The tag, when under the title, moves the detail down by its height and a gap, which is the
    // same height that sizeHint adds for it.
    int y = titleRect.bottom() + 1 + kLineGap;
    if (!size.isEmpty()) {
        // Beside the title, the tag starts 6 pixels after the elided title's real advance and is
        // centred on the title line.
        const QRect tag = tagBelow ? QRect(textLeft, y, tagWidth(size), tagHeight())
                                   : QRect(textLeft + titleMetrics.horizontalAdvance(shownTitle) + 6,
                                           titleRect.center().y() - tagHeight() / 2 + 1, tagWidth(size), tagHeight());
        if (tagBelow)
            y += tagHeight() + kLineGap;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(tag), 4, 4);
        painter->fillPath(shape, Theme::withOpacity(tint, 0.10));
        painter->setFont(tagFont());
        painter->setPen(tint);
        painter->drawText(tag, Qt::AlignCenter, size);
    }

    // Up to two lines of detail.
    painter->setFont(detailFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    const int lineHeight = QFontMetrics(detailFont()).height();
    // Detail lines are worked out again with the same font and width as in sizeHint, so the lines
    // drawn match the count that was reserved.
    for (const QString &line :
         detailLines(index.data(ActivityListModel::DetailRole).toString(), detailFont(), textWidth)) {
        painter->drawText(QRect(textLeft, y, textWidth, lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
        y += lineHeight;
    }
    painter->restore();
}
