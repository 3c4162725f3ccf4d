/*
 * Computes treemap tiles and their colour indices. layout() keeps the children with a positive
 * size, sorts their indices largest first and builds 128-bit running sums, which Cutter reads to
 * split index ranges recursively. Cutter appends tiles to the shared list in depth-first order.
 * colorize() then files the finished tiles into a Grid and gives each tile, in that order, the
 * smallest index its earlier adjacent tiles lack.
 */
#include "Views/Storage/TreemapLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Wide = __int128;

// Used both for adjacency and for how far a tile's rectangle is grown to find its neighbours in
// the grid.
constexpr double kTolerance = 2.0;

// Holds references to vectors and a list owned by layout(), so it must not outlive that call.
struct Cutter
{
    const std::vector<qsizetype> &order; // children to tile, largest first
    const std::vector<Wide> &prefix;     // prefix[k]: sum of the first k of `order`
    QList<TreemapLayout::Tile> &tiles;

    // Half-open: the sizes of order[from, to).
    Wide sum(qsizetype from, qsizetype to) const { return prefix[size_t(to)] - prefix[size_t(from)]; }

    // Tiles order[from, to) into rect; `total` decides where the children are split in two.
    void tile(qsizetype from, qsizetype to, const QRectF &rect, Wide total)
    {
        const qsizetype count = to - from;
        // A range, or a rectangle 1 point or less across (or NaN), gets no tiles; its children are
        // simply left out.
        if (count <= 0 || !(rect.width() > 1.0) || !(rect.height() > 1.0))
            return;
        if (count == 1) {
            tiles.append({order[size_t(from)], rect, 0});
            return;
        }
        // The first child at which the running sum reaches half the total; none gives the first.
        const Wide target = prefix[size_t(from)] + total / 2;
        const auto begin = prefix.begin() + from + 1;
        const auto end = prefix.begin() + to + 1;
        const auto reached = std::lower_bound(begin, end, target);
        // `split` is the position of the last child of the first part; with no sum reaching the
        // target, the first child goes alone.
        qsizetype split = reached == end ? 0 : qsizetype(reached - begin);
        // When only the last child reaches the target, the second part would be empty, so the
        // count is halved instead. For example, sizes 10 and 10 with a total of 30 give a target
        // of 15, reached at position 1, and split falls back to 0.
        if (split == count - 1)
            split = count / 2 - 1;
        const qsizetype middle = from + split + 1;

        const Wide left = sum(from, middle);
        const Wide right = sum(middle, to);
        if (left + right < 1)
            return;
        // The ratio uses the two parts' own sums, not `total`, so the tiles fill the whole
        // rectangle even when the caller's total is larger than the children's sum.
        const double ratio = double(left) / double(left + right);
        QRectF first;
        QRectF second;
        // Cuts across the longer side; a square is cut into left and right.
        if (rect.width() >= rect.height()) {
            const double w = ratio * rect.width();
            first = QRectF(rect.x(), rect.y(), w, rect.height());
            second = QRectF(rect.x() + w, rect.y(), rect.width() - w, rect.height());
        } else {
            const double h = ratio * rect.height();
            first = QRectF(rect.x(), rect.y(), rect.width(), h);
            second = QRectF(rect.x(), rect.y() + h, rect.width(), rect.height() - h);
        }
        // Each part is tiled with its own sum as its total.
        tile(from, middle, first, left);
        tile(middle, to, second, right);
    }
};

// Every tile in each grid cell its rectangle touches, in tile order, held in one flat array
// (one list of indices per cell, one after the other). A tile's neighbours are all within 2
// points of it, so they share a cell with its rectangle grown by 2 points.
class Grid
{
public:
    // Each cell is about the mean area per tile, and at least 4 points. For example, an 800×300
    // field with 100 tiles gives cells of about 49, with 17+1 columns and 7+1 rows; the extra
    // column and row take the far edges.
    Grid(const QSizeF &field, const QList<TreemapLayout::Tile> &tiles)
    {
        const double area = std::max(1.0, field.width() * field.height());
        m_cell = std::max(4.0, std::sqrt(area / double(std::max<qsizetype>(tiles.size(), 1))));
        m_columns = std::max(1, int(std::ceil(field.width() / m_cell)) + 1);
        m_rows = std::max(1, int(std::ceil(field.height() / m_cell)) + 1);
        // A compressed layout: the first pass counts each cell's members one slot ahead, a running
        // sum turns the counts into start offsets, and the second pass fills them.
        m_start.assign(size_t(m_columns) * size_t(m_rows) + 1, 0);
        for (const TreemapLayout::Tile &t : tiles)
            forCells(t.rect, [&](size_t at) { ++m_start[at + 1]; });
        for (size_t at = 1; at < m_start.size(); ++at)
            m_start[at] += m_start[at - 1];
        m_members.resize(m_start.back());
        // A write cursor per cell, starting at that cell's offset.
        std::vector<int> filled(m_start.begin(), m_start.end() - 1);
        // Tiles are filed in increasing index, so each cell's list is ascending, which forEarlier
        // needs to stop early.
        for (int i = 0; i < int(tiles.size()); ++i)
            forCells(tiles[i].rect, [&](size_t at) { m_members[size_t(filled[at]++)] = i; });
    }

    template <typename Visit>
    void forCells(const QRectF &r, Visit visit) const
    {
        // Coordinates are clamped, so a rectangle grown past the field maps onto the border cells.
        const int x0 = column(r.left()), x1 = column(r.right());
        const int y0 = row(r.top()), y1 = row(r.bottom());
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                visit(size_t(y) * size_t(m_columns) + size_t(x));
    }

    // The tiles of a cell that come before `before`, in tile order.
    template <typename Visit>
    void forEarlier(size_t cell, int before, Visit visit) const
    {
        // Stops at the first member not before `before`; this holds only because each cell's list
        // is ascending.
        for (int k = m_start[cell]; k < m_start[cell + 1] && m_members[size_t(k)] < before; ++k)
            visit(m_members[size_t(k)]);
    }

private:
    int column(double v) const { return std::clamp(int(std::floor(v / m_cell)), 0, m_columns - 1); }
    int row(double v) const { return std::clamp(int(std::floor(v / m_cell)), 0, m_rows - 1); }

    double m_cell = 1;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<int> m_start;
    std::vector<int> m_members;
};

void colorize(QList<TreemapLayout::Tile> &tiles, const QSizeF &field)
{
    const Grid grid(field, tiles);
    // Stamping a tile with the current index marks it as checked, so a tile sharing several cells
    // with tile i is tested once, and no reset is needed between tiles.
    std::vector<int> seenBy(size_t(tiles.size()), -1);
    std::vector<int> neighbourColors;
    std::vector<char> taken;
    for (int i = 0; i < int(tiles.size()); ++i) {
        const QRectF rect = tiles[i].rect;
        neighbourColors.clear();
        grid.forCells(rect.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance), [&](size_t at) {
            grid.forEarlier(at, i, [&](int j) {
                if (seenBy[size_t(j)] == i)
                    return;
                seenBy[size_t(j)] = i;
                if (TreemapLayout::adjacent(rect, tiles[j].rect))
                    neighbourColors.push_back(tiles[j].colorIndex);
            });
        });
        // The smallest index no earlier neighbour holds; it is at most their number.
        taken.assign(neighbourColors.size() + 1, 0);
        for (int c : neighbourColors)
            if (c < int(taken.size()))
                taken[size_t(c)] = 1;
        int color = 0;
        while (taken[size_t(color)])
            ++color;
        tiles[i].colorIndex = color;
    }
}

}

QList<TreemapLayout::Tile> TreemapLayout::layout(const QList<FolderSizeNode> &nodes, qint64 totalBytes,
                                                 const QSizeF &size)
{
    QList<Tile> tiles;
    // The sizes apart from the records: sorting reads them many times over.
    std::vector<qint64> sizes(size_t(nodes.size()));
    std::vector<qsizetype> order;
    order.reserve(size_t(nodes.size()));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        sizes[size_t(i)] = nodes.at(i).totalBytes;
        // Children of 0 bytes or less never enter the order, so they get no tile.
        if (sizes[size_t(i)] >= 1)
            order.push_back(i);
    }
    if (order.empty() || totalBytes < 1)
        return tiles;
    // A stable sort, so children of equal size keep their order in `nodes`.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return sizes[size_t(a)] > sizes[size_t(b)]; });
    // 128-bit sums, so adding many 64-bit sizes cannot overflow.
    std::vector<Wide> prefix(order.size() + 1, 0);
    for (size_t k = 0; k < order.size(); ++k)
        prefix[k + 1] = prefix[k] + sizes[size_t(order[k])];

    Cutter cutter{order, prefix, tiles};
    cutter.tile(0, qsizetype(order.size()), QRectF(QPointF(0, 0), size), totalBytes);
    colorize(tiles, size);
    return tiles;
}

bool TreemapLayout::adjacent(const QRectF &a, const QRectF &b)
{
    // The overlap must exceed the tolerance on both sides. For example, a=(0,0,50,50) and
    // b=(50,50,50,50) fail it (50 < 48 is false) and so are not neighbours, though their corners
    // touch.
    const bool xOverlap = a.left() < b.right() - kTolerance && b.left() < a.right() - kTolerance;
    const bool yOverlap = a.top() < b.bottom() - kTolerance && b.top() < a.bottom() - kTolerance;
    // a=(0,0,100,50) and b=(0,50,100,50) overlap along x and meet at y=50, so they are adjacent.
    const bool touchVertically = std::abs(a.bottom() - b.top()) < kTolerance
                                 || std::abs(b.bottom() - a.top()) < kTolerance;
    const bool touchHorizontally = std::abs(a.right() - b.left()) < kTolerance
                                   || std::abs(b.right() - a.left()) < kTolerance;
    return (xOverlap && touchVertically) || (yOverlap && touchHorizontally);
}
