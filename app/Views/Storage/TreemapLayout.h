#pragma once

#include "Services/FolderSizeService.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// Cuts a field into one tile per child of a folder level, each tile's area in proportion to the
// child's size, and colours the tiles so that two tiles sharing an edge never get the same
// colour index.
//
// The cut is a recursive two-way split by cumulative size: the children, largest first, are
// divided where the running sum first reaches half of the total, and the rectangle is cut across
// its longer side in the ratio of the two halves' sums. (Not a squarified treemap: tiles keep
// the order of size, so the largest children sit top-left.) Children of 0 bytes get no tile, and
// neither does a child whose share of the field would be 1 point or thinner.
//
// Sums are kept in 128 bits, so a level whose sizes add up beyond 64 bits still divides
// correctly. Tiles are coloured greedily in tile order, each with the smallest index that no
// earlier neighbour holds; neighbours are found through a grid, so colouring many thousand tiles
// costs about as much as cutting them.
class TreemapLayout
{
public:
    struct Tile
    {
        qsizetype node = 0; // index into the children given
        QRectF rect;        // origin top-left, in points
        int colorIndex = 0; // unbounded; the view maps it onto its palette
    };

    TreemapLayout() = delete;

    // The coloured tiles for `nodes` in a field of `size`, largest child first. `totalBytes` is
    // the level's total as the caller counts it (the sum of every child's size); below 1 there
    // are no tiles.
    static QList<Tile> layout(const QList<FolderSizeNode> &nodes, qint64 totalBytes, const QSizeF &size);

    // Whether two tiles share an edge, within a tolerance of 2 points: they must overlap by more
    // than 2 points along the edge, so tiles meeting at a corner are not neighbours.
    static bool adjacent(const QRectF &a, const QRectF &b);
};
