#pragma once

#include "Platform/Theme.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// What the two lists of the protected items screen share: rows in a card, each a folder's symbol
// on a rounded tile, then its texts, with a hairline between one row and the next.
namespace FolderRowLayout {

constexpr int marginX = 14;
constexpr int marginY = 10;
constexpr int spacing = 14;
constexpr int tile = Theme::RowMetrics::largeSymbol;
constexpr int divider = 1;

// The row without the hairline under it.
QRect band(const QRect &rowRect, bool last);
// Paints the tile at the row's left, centred in `band`, and returns where it lies.
QRect paintTile(QPainter *painter, const QRect &band, const QString &symbol, const QColor &fill, const QColor &tint);
// The hairline under a row that is not the last.
void paintDivider(QPainter *painter, const QRect &rowRect, bool last);

}
