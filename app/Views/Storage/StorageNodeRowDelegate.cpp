/*
 * Paints one child of the storage level per row and places its action symbols. Each paint reads
 * the node and the level total from the model and picks colours from the node's share. It then
 * draws the icon square, the size flush right and the name elided in the middle before it, a share
 * bar, a chevron for folders and the divider, and finally the symbol buttons. buttons() is called
 * both to place the symbols and, within paint(), to find where the name and size must stop.
 */
#include "Views/Storage/StorageNodeRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Storage/StorageCategories.h"
#include "Views/Storage/StorageNodeListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using Theme::Color;

namespace {
// The unit's own: the row painters of a folder are built as one unit, and measure alike.
namespace StorageNodeRow {
constexpr int kPadH = Theme::RowMetrics::panelInset;
constexpr int kIcon = Theme::RowMetrics::largeSymbol;
constexpr int kGap = Theme::RowMetrics::wideGap;
// Each action symbol sits in a square of kButton points, kButtonGap apart; kChevron is the width
// kept at the right for a folder's chevron.
constexpr int kButton = 24;
constexpr int kButtonGap = 4;
constexpr int kChevron = 14;
}
}

StorageNodeRowDelegate::StorageNodeRowDelegate(StorageNodeListModel *model, QObject *parent)
    : SymbolRowDelegate(parent)
    , m_model(model)
{
}

// Strict bounds, traced: a share of 0.5 gives a red icon and a red bar at 0.75 opacity. A share of
// exactly 0.4 gives orange for both. A share of 0.1 gives the accent icon for a folder or the
// secondary-label icon for a file, and an accent bar at 0.7.
StorageNodeRowDelegate::ShareColors StorageNodeRowDelegate::shareColors(double share, bool isDirectory)
{
    if (share > 0.4)
        return {Theme::color(Color::red), Theme::color(Color::red, 0.75)};
    if (share > 0.15)
        return {Theme::color(Color::orange), Theme::color(Color::orange)};
    return {Theme::color(isDirectory ? Color::accent : Color::secondaryLabel), Theme::color(Color::accent, 0.7)};
}

// Option and index are ignored: every row is the same 56 points tall.
QSize StorageNodeRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(300, kRowHeight);
}

// A folder gets four actions and a file two, laid out so that the last (trash) ends kButtonGap
// before the chevron's slot. Four squares of 24 with three gaps of 4 take 108 points of the row.
QList<RowDelegate::Button> StorageNodeRowDelegate::buttons(const QRect &rowRect, const QModelIndex &index) const
{
    const FolderSizeNode &node = m_model->rowAt(index.row());
    QList<Button> list;
    if (node.isDirectory) {
        list.append({addButton(), QString(), QStringLiteral("plus.circle"), {}, tr("Add to Backup Sources")});
        list.append(
            {organiseButton(), QString(), QStringLiteral("folder.badge.gearshape"), {}, tr("Organise this folder")});
    }
    list.append({revealButton(), QString(), QStringLiteral("arrow.up.forward.square"), {}, tr("Reveal in Finder")});
    list.append({trashButton(), QString(), QStringLiteral("trash"), {}, tr("Move to Trash")});
    return placedRightToLeft(list, rowRect,
                             rowRect.right() + 1 - StorageNodeRow::kPadH - StorageNodeRow::kChevron
                                 - StorageNodeRow::kButtonGap,
                             StorageNodeRow::kButton, StorageNodeRow::kButtonGap);
}

void StorageNodeRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The index must name an existing row of the model; rowAt is called with no check.
    const FolderSizeNode &node = m_model->rowAt(index.row());
    const QRect row = option.rect;
    // Saved here and restored before the symbol buttons, so the pens, fonts and antialiasing set
    // below do not carry over to them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintRowState(painter, option);

    const double share = node.fraction(m_model->levelTotal());
    const ShareColors colors = shareColors(share, node.isDirectory);

    // The icon on its tinted square.
    const QRectF icon(row.left() + StorageNodeRow::kPadH, row.center().y() - StorageNodeRow::kIcon / 2.0 + 0.5,
                      StorageNodeRow::kIcon, StorageNodeRow::kIcon);
    // A corner radius of 8 and an 18-point symbol inside the kIcon square.
    paintIconSquare(painter, icon, 8, StorageCategories::rowIconName(node), 18, colors.icon);

    const QList<Button> rowButtons = buttons(row, index);
    const int left = int(icon.right()) + StorageNodeRow::kGap;
    // The name, size and bar stop kGap before the leftmost button.
    const int right = (rowButtons.isEmpty() ? row.right() : rowButtons.first().rect.left()) - StorageNodeRow::kGap;
    const int width = std::max(0, right - left);

    // Name and size on one line, the share bar below.
    const QFont nameFont = Theme::font(Theme::TextStyle::subheadline, QFont::Medium);
    const QFont sizeFont = Theme::font(Theme::TextStyle::subheadline);
    const int lineHeight = QFontMetrics(nameFont).height() + 2;
    // Centres the block of one text line, a 5-point gap and the 4-point bar. With a font 18 high,
    // lineHeight is 20, the block is 29 and top sits 14 above the centre.
    const int top = row.center().y() - (lineHeight + 5 + 4) / 2;
    painter->setPen(Theme::color(Color::secondaryLabel));
    // The size is drawn first, against the right edge, and its returned width limits how much room
    // the name gets.
    const int sizeWidth =
        paintTrailingDigits(painter, QRect(left, top, width, lineHeight), right, sizeFont, node.formattedSize());
    painter->setFont(nameFont);
    painter->setPen(Theme::color(Color::label));
    // 8 points separate the name from the size; when there is no room, the width clamps to 0.
    const int nameWidth = std::max(0, width - sizeWidth - 8);
    painter->drawText(QRect(left, top, nameWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(Platform::visibleText(node.name), Qt::ElideMiddle, nameWidth));

    const QRectF track(left, top + lineHeight + 5, width, 4);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 2, 2);
    painter->fillPath(trackPath, Theme::color(Color::secondaryLabel, 0.1));
    if (share > 0) {
        QPainterPath bar;
        // At least 2 points wide, so that a tiny but nonzero share still shows; a share of 0 draws
        // no bar at all.
        bar.addRoundedRect(QRectF(track.left(), track.top(), std::max(2.0, track.width() * share), track.height()), 2,
                           2);
        painter->fillPath(bar, colors.bar);
    }

    // The chevron keeps its place on a file's row, unseen, so the buttons of all rows line up.
    if (node.isDirectory)
        paintSymbol(painter,
                    centredIn(row, row.right() + 1 - StorageNodeRow::kPadH - StorageNodeRow::kChevron,
                              QSize(StorageNodeRow::kChevron, StorageNodeRow::kChevron)),
                    QStringLiteral("chevron.right"), Theme::color(Color::accent));
    // The divider starts at kDividerIndent (64), past the icon.
    paintDivider(painter, row, index, kDividerIndent);
    painter->restore();
    // The symbols are drawn last, over the row, with the painter state restored.
    paintSymbolButtons(painter, option, index, 16);
}
