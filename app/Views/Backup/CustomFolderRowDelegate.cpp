#include "Views/Backup/CustomFolderRowDelegate.h"

#include "Platform/PathText.h"
#include "Platform/Theme.h"
#include "Views/Backup/CustomFolderListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using Theme::Color;

namespace {
constexpr int kMarginX = 14;
constexpr int kMarginY = 10;
constexpr int kSpacing = 14;
constexpr int kTile = Theme::RowMetrics::largeSymbol;
constexpr int kTileSymbol = Theme::RowMetrics::symbol;
constexpr int kRemove = 20;
constexpr int kDivider = 1;

QFont nameFont()
{
    return Theme::font(Theme::TextStyle::subheadline, QFont::Medium);
}

QFont pathFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QRect band(const QRect &rowRect, bool last)
{
    return last ? rowRect : rowRect.adjusted(0, 0, 0, -kDivider);
}
}

CustomFolderRowDelegate::CustomFolderRowDelegate(QObject *parent) : RowDelegate(parent)
{
}

QSize CustomFolderRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int texts = QFontMetrics(nameFont()).height() + 2 + QFontMetrics(pathFont()).height();
    return QSize(200, qMax(kTile, texts) + 2 * kMarginY + (isLastRow(index) ? 0 : kDivider));
}

QList<RowDelegate::Button> CustomFolderRowDelegate::buttons(const QRect &rowRect, const QModelIndex &index) const
{
    const QRect row = band(rowRect, isLastRow(index));
    Button remove;
    remove.name = removeButton();
    remove.symbol = QStringLiteral("minus.circle.fill");
    remove.rect = centredIn(row, row.right() + 1 - kMarginX - kRemove, QSize(kRemove, kRemove));
    remove.toolTip = tr("Remove");
    remove.plain = true;
    return {remove};
}

void CustomFolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool last = isLastRow(index);
    const QRect row = band(option.rect, last);

    const QRect tile = centredIn(row, row.left() + kMarginX, QSize(kTile, kTile));
    QPainterPath tileShape;
    tileShape.addRoundedRect(QRectF(tile), 8, 8);
    painter->fillPath(tileShape, Theme::color(Color::purple, 0.1));
    paintSymbol(painter,
                QRect(tile.left() + (kTile - kTileSymbol) / 2, tile.top() + (kTile - kTileSymbol) / 2, kTileSymbol, kTileSymbol),
                QStringLiteral("folder.fill"), Theme::color(Color::purple));

    const Button remove = buttons(option.rect, index).constFirst();
    const int left = tile.right() + 1 + kSpacing;
    const int width = qMax(0, remove.rect.left() - kSpacing - left);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics pathMetrics(pathFont());
    const int top = row.top() + (row.height() - (nameMetrics.height() + 2 + pathMetrics.height())) / 2;
    painter->setFont(nameFont());
    painter->setPen(Theme::color(Color::label));
    painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      nameMetrics.elidedText(Platform::visibleText(index.data().toString()), Qt::ElideMiddle, width));
    painter->setFont(pathFont());
    painter->setPen(Theme::color(Color::secondaryLabel));
    painter->drawText(QRect(left, top + nameMetrics.height() + 2, width, pathMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      pathMetrics.elidedText(Platform::visibleText(index.data(CustomFolderListModel::PathRole).toString()),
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

    if (!last) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), kDivider),
                          Theme::color(Color::secondaryLabel, 0.08));
    }
    painter->restore();
}
