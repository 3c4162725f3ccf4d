/*
 * Paints one custom folder's row: a purple folder tile, the folder's name over its path (both
 * elided in the middle), and a red remove symbol at the right. sizeHint, buttons and paint all
 * start from the same band, which is the row without its divider unless it is the last. So the
 * rectangle buttons() gives for clicks is the one paint draws the symbol in, and the texts get
 * whatever width lies between the tile and that button.
 */
#include "Views/Backup/CustomFolderRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Backup/CustomFolderListModel.h"
#include "Views/Backup/FolderRowLayout.h"

#include <QFontMetrics>
#include <QPainter>

using Theme::Color;

namespace {
constexpr int kRemove = 20;

QFont nameFont()
{
    return Theme::font(Theme::TextStyle::subheadline, QFont::Medium);
}

QFont pathFont()
{
    return Theme::font(Theme::TextStyle::caption);
}
}

CustomFolderRowDelegate::CustomFolderRowDelegate(QObject *parent) : RowDelegate(parent) { }

QSize CustomFolderRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The name and path stacked with a 2-pixel gap. The row is as tall as the taller of these and
    // the tile, plus both vertical margins, plus the divider under every row but the last.
    const int texts = QFontMetrics(nameFont()).height() + 2 + QFontMetrics(pathFont()).height();
    return QSize(200, qMax(FolderRowLayout::tile, texts) + 2 * FolderRowLayout::marginY
                          + (isLastRow(index) ? 0 : FolderRowLayout::divider));
}

QList<RowDelegate::Button> CustomFolderRowDelegate::buttons(const QRect &rowRect, const QModelIndex &index) const
{
    const QRect row = FolderRowLayout::band(rowRect, isLastRow(index));
    Button remove;
    remove.name = removeButton();
    remove.symbol = QStringLiteral("minus.circle.fill");
    // centredIn is given the button's left x. row.right() + 1 is the band's right edge, so with
    // marginX 14 and kRemove 20 the button begins 34 pixels in from that edge.
    remove.rect = centredIn(row, row.right() + 1 - FolderRowLayout::marginX - kRemove, QSize(kRemove, kRemove));
    remove.toolTip = tr("Remove");
    remove.plain = true;
    return {remove};
}

void CustomFolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Saved here and restored at the end, so the antialiasing, fonts and pens set for this row do
    // not carry over to the next row drawn with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool last = isLastRow(index);
    const QRect row = FolderRowLayout::band(option.rect, last);

    const QRect square = FolderRowLayout::paintTile(painter, row, QStringLiteral("folder.fill"),
                                                    Theme::color(Color::purple, 0.1), Theme::color(Color::purple));

    // The remove rectangle comes from buttons() instead of being worked out again, so what is
    // drawn and what is clicked share one calculation.
    const Button remove = buttons(option.rect, index).constFirst();
    const int left = square.right() + 1 + FolderRowLayout::spacing;
    // Clamped at zero, so a row too narrow for its texts gets an empty text rectangle rather than
    // a negative width.
    const int width = qMax(0, remove.rect.left() - FolderRowLayout::spacing - left);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics pathMetrics(pathFont());
    const int top = row.top() + (row.height() - (nameMetrics.height() + 2 + pathMetrics.height())) / 2;
    painter->setFont(nameFont());
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(left, top, width, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      nameMetrics.elidedText(Platform::visibleText(index.data().toString()), Qt::ElideMiddle, width));
    painter->setFont(pathFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(left, top + nameMetrics.height() + 2, width, pathMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      pathMetrics.elidedText(Platform::visibleText(
                                                 index.data(CustomFolderListModel::PathRole).toString()),
                                             Qt::ElideMiddle, width));

    // The remove symbol deepens under the pointer; the row the keyboard is on (where Delete
    // removes) has it ringed.
    const bool hovered = hoveredButton(index) == remove.name;
    paintSymbol(painter, remove.rect, remove.symbol, Theme::color(Color::red, hovered ? 1.0 : 0.8));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::color(Color::focusRing), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRectF(remove.rect).adjusted(-2, -2, 2, 2));
    }
    // Drawn from the full option rect, not the band, so the hairline lands on the bottom pixel row
    // that band() left out.
    FolderRowLayout::paintDivider(painter, option.rect, last);
    painter->restore();
}
