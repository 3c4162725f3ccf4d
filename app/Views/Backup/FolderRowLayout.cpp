/*
 * Geometry and painting shared by the folder rows: the band a row's content is laid in, the
 * rounded tile with its symbol at the band's left, and the hairline under every row but the last.
 */
#include "Views/Backup/FolderRowLayout.h"

#include "Platform/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace FolderRowLayout {

QRect band(const QRect &rowRect, bool last)
{
    return last ? rowRect : rowRect.adjusted(0, 0, 0, -divider);
}

QRect paintTile(QPainter *painter, const QRect &band, const QString &symbol, const QColor &fill, const QColor &tint)
{
    // The tile sits marginX in from the band's left, centred vertically one pixel below the band's
    // middle.
    const QRect square(band.left() + marginX, band.center().y() - tile / 2 + 1, tile, tile);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(square), 8, 8);
    painter->fillPath(shape, fill);
    constexpr int symbolSize = Theme::RowMetrics::symbol;
    const QPoint at(square.left() + (tile - symbolSize) / 2, square.top() + (tile - symbolSize) / 2);
    painter->drawPixmap(at,
                        AppPlatform::Symbols::pixmap(symbol, symbolSize, tint, painter->device()->devicePixelRatioF()));
    return square;
}

void paintDivider(QPainter *painter, const QRect &rowRect, bool last)
{
    if (last)
        return;
    painter->save();
    // Antialiasing is switched off for the hairline only. Save and restore hand the caller back
    // its own setting.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRect(rowRect.left(), rowRect.bottom(), rowRect.width(), divider),
                      Theme::color(Theme::Color::secondaryLabel, 0.08));
    painter->restore();
}

}
