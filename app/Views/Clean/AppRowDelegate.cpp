/*
 * Paints one row of the application list: a rounded highlight, the icon clipped to rounded
 * corners, the usage category badge, the name and a description wrapped over at most two lines.
 * The row reads its icon from DecorationRole, its name from DisplayRole, its category as an int
 * from CategoryRole and its text from DescriptionRole. sizeHint works out the height from the
 * fonts alone, and paint works out the same text block height again so that it can centre that
 * block vertically.
 */
#include "Views/Clean/AppRowDelegate.h"

#include "Models/AppInfo.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Clean/AppListModel.h"
#include "Views/Clean/UsageCategoryLook.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
constexpr int kSideMargin = Theme::RowMetrics::sideColumnInset;
constexpr int kVerticalPadding = 4;
constexpr int kRowInset = 4; // between the row's highlight and the row's edge
constexpr int kIconSize = 32;
constexpr int kSpacing = Theme::RowMetrics::narrowGap;
constexpr int kBadgeFontPixels = 9;

QFont nameFont()
{
    return Theme::font(Theme::TextStyle::subheadline, QFont::Medium);
}

QFont descriptionFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QFont badgeFont()
{
    QFont font = Theme::font(Theme::TextStyle::caption2, QFont::DemiBold);
    // The badge's size is set in pixels through Theme::scaled, not taken from caption2's own size.
    font.setPixelSize(Theme::scaled(kBadgeFontPixels));
    return font;
}

// Draws `text` wrapped within `rect` on at most `maxLines` lines, the last cut with an ellipsis;
// the first line ends `firstLineShorter` before the others.
void drawWrapped(QPainter *painter, const QRect &rect, const QString &text, int maxLines, int firstLineShorter = 0)
{
    // QTextLayout here only finds the line breaks. Each line's text is drawn by hand on a baseline
    // at y + ascent, and each following line is one lineSpacing lower.
    const QFontMetrics metrics(painter->font());
    QTextLayout layout(text, painter->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = rect.top();
    for (int lineNumber = 0; lineNumber < maxLines; ++lineNumber) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Only the first line is narrowed, and never below zero width.
        const int width = lineNumber == 0 ? qMax(0, rect.width() - firstLineShorter) : rect.width();
        line.setLineWidth(width);
        const QString lineText = text.mid(line.textStart(), line.textLength());
        const bool last = lineNumber == maxLines - 1;
        // If text still remains after the last allowed line, that line shows the whole rest of the
        // text, elided on the right. Example: with maxLines 2 and text that would wrap onto three
        // lines, line two ends in "…".
        if (last && line.textStart() + line.textLength() < text.size()) {
            painter->drawText(QPoint(rect.left(), y + metrics.ascent()),
                              metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
        } else {
            painter->drawText(QPoint(rect.left(), y + metrics.ascent()), lineText.trimmed());
        }
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}
}

AppRowDelegate::AppRowDelegate(QObject *parent) : RowDelegate(parent) { }

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height does not depend on the index. Example: a name height of 17 and a description
    // lineSpacing of 15 give a text block of 17 + 2 + 30 = 49, and a height of max(32, 49) + 8 + 8
    // = 65. The width 240 is only a hint.
    const int text = QFontMetrics(nameFont()).height() + 2 + 2 * QFontMetrics(descriptionFont()).lineSpacing();
    return QSize(240, qMax(kIconSize, text) + 2 * kVerticalPadding + 2 * kRowInset);
}

void AppRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The row is inset fully at the sides but by half above and below, so two neighbouring
    // highlights stay kRowInset apart.
    const QRect row = option.rect.adjusted(kRowInset, kRowInset / 2, -kRowInset, -kRowInset / 2);

    QPainterPath highlight;
    highlight.addRoundedRect(QRectF(row), 6, 6);
    // Selection wins over hover, and the focus ring is drawn on top of either.
    if (option.state & QStyle::State_Selected)
        painter->fillPath(highlight, Theme::color(Theme::Color::accent, 0.18));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillPath(highlight, Theme::color(Theme::Color::controlBackground, 0.6));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Theme::Color::focusRing), 1.5));
        painter->drawPath(highlight);
    }

    const int content = row.height() - 2 * kVerticalPadding;
    // row.left() already includes kRowInset, so subtracting it again keeps the content kSideMargin
    // from the cell's own edge.
    const int left = row.left() + kSideMargin - kRowInset;
    const QRect iconRect(left, row.top() + kVerticalPadding + (content - kIconSize) / 2, kIconSize, kIconSize);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The pixmap is asked for at the device's pixel ratio, so the icon stays sharp on dense
    // screens. The nested save/restore keeps the rounded clip away from the text drawn later.
    QPixmap picture = icon.pixmap(QSize(kIconSize, kIconSize), ratio);
    QPainterPath iconShape;
    iconShape.addRoundedRect(QRectF(iconRect), 6, 6);
    painter->save();
    painter->setClipPath(iconShape);
    painter->drawPixmap(iconRect, picture);
    painter->restore();

    const auto category = static_cast<AppInfo::UsageCategory>(index.data(AppListModel::CategoryRole).toInt());
    const QString badgeText = AppInfo::rawValue(category);
    const QFontMetrics badgeMetrics(badgeFont());
    const QFontMetrics nameMetrics(nameFont());
    const int textLeft = iconRect.right() + 1 + kSpacing;
    const int right = row.right() - (kSideMargin - kRowInset);
    // This is the same block of name plus two description lines that sizeHint measures, centred in
    // the content height.
    const int top = row.top() + kVerticalPadding
                    + (content - (nameMetrics.height() + 2 + 2 * QFontMetrics(descriptionFont()).lineSpacing())) / 2;

    const QSize badgeSize(badgeMetrics.horizontalAdvance(badgeText) + 10, badgeMetrics.height() + 4);
    const QString name = Platform::visibleText(index.data(Qt::DisplayRole).toString());
    // Where the name has no room beside the badge (a large desktop font in a narrow list), it
    // takes its whole line and the badge goes down beside the description's first line: a name
    // cut short ("Calcu…") no longer says which application it is.
    const int descriptionTop = top + nameMetrics.height() + 2;
    // Example: with right 300, a 40-wide badge and textLeft 50, the room left is 300 − 40 − 6 − 50
    // = 204, so a name 210 wide sends the badge down.
    const bool badgeBelow = nameMetrics.horizontalAdvance(name) + 1 > right - badgeSize.width() - 6 - textLeft;
    const int badgeLine = badgeBelow ? descriptionTop : top;
    const int badgeLineHeight = badgeBelow ? QFontMetrics(descriptionFont()).height() : nameMetrics.height();
    // The +1 puts the badge's inclusive right edge exactly on `right`. The badge is centred on the
    // name line, or on the first description line when it goes down.
    const QRect badge(right - badgeSize.width() + 1, badgeLine + (badgeLineHeight - badgeSize.height()) / 2,
                      badgeSize.width(), badgeSize.height());
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(QRectF(badge), 4, 4);
    painter->fillPath(badgeShape, UsageCategoryLook::color(category, 0.12));
    painter->setFont(badgeFont());
    painter->setPen(UsageCategoryLook::color(category));
    painter->drawText(badge, Qt::AlignCenter, badgeText);

    // When the badge is below, the name runs to the row's right edge; otherwise it stops 6 before
    // the badge. Elision in the middle keeps both ends of the name.
    const QRect nameRect(textLeft, top, qMax(0, (badgeBelow ? right + 1 : badge.left() - 6) - textLeft),
                         nameMetrics.height());
    painter->setFont(nameFont());
    painter->setPen(Theme::color(Theme::Color::label));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideMiddle, nameRect.width()));

    painter->setFont(descriptionFont());
    painter->setPen(Theme::color(Theme::Color::secondaryLabel));
    const QRect descriptionRect(textLeft, descriptionTop, qMax(0, right - textLeft + 1),
                                2 * QFontMetrics(descriptionFont()).lineSpacing());
    // The description's first line is shortened by the badge and its gap only when the badge
    // shares that line.
    drawWrapped(painter, descriptionRect, index.data(AppListModel::DescriptionRole).toString(), 2,
                badgeBelow ? badgeSize.width() + 6 : 0);
    // This restores the font, pen and render hints that were changed for the row, so later
    // painting is not affected by them.
    painter->restore();
}
