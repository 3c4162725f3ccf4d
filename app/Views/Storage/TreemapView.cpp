/*
 * Draws the tiles from TreemapLayout in a fixed-height widget with a rounded outline and makes
 * folder tiles clickable. setNodes stores the nodes and the total and marks the layout dirty.
 * tiles() lays them out again on its next use, or after a size change, and painting, hit tests and
 * tooltips all go through it. Hover and press are kept as tile indices and reset whenever the
 * tiles change, since an index would then name another tile. A click emits folderClicked only when
 * press and release land on the same folder tile; file tiles get a tooltip but no tint or hand
 * cursor.
 */
#include "Views/Storage/TreemapView.h"

#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

TreemapView::TreemapView(QWidget *parent) : QWidget(parent)
{
    // The height is fixed while the width stretches, so only the width changes the layout.
    setFixedHeight(kHeight);
    // Without tracking, move events would come only while a button is held, and the hover would
    // not follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Each pair gives the two ends of a tile's diagonal gradient; a tile's colour index picks a pair
// modulo the list's size.
const QList<QPair<QColor, QColor>> &TreemapView::palette()
{
    static const QList<QPair<QColor, QColor>> pairs{
        {QColor::fromRgbF(0.12f, 0.47f, 0.90f), QColor::fromRgbF(0.06f, 0.28f, 0.66f)},
        {QColor::fromRgbF(0.50f, 0.22f, 0.86f), QColor::fromRgbF(0.32f, 0.12f, 0.62f)},
        {QColor::fromRgbF(0.08f, 0.62f, 0.44f), QColor::fromRgbF(0.04f, 0.38f, 0.28f)},
        {QColor::fromRgbF(0.88f, 0.32f, 0.30f), QColor::fromRgbF(0.64f, 0.16f, 0.16f)},
        {QColor::fromRgbF(0.90f, 0.60f, 0.08f), QColor::fromRgbF(0.66f, 0.40f, 0.02f)},
        {QColor::fromRgbF(0.12f, 0.60f, 0.74f), QColor::fromRgbF(0.06f, 0.38f, 0.52f)},
    };
    return pairs;
}

// A tile of 52×30 or less gets no label. For example, 90×40 gives a 10-point name and no size line
// (50 or less high), while 200×80 gives a name of 13 (capped from 22.2) and a size of 11.
QPair<qreal, qreal> TreemapView::labelSizes(const QSizeF &tile)
{
    if (!(tile.width() > 52 && tile.height() > 30))
        return {0, 0};
    const qreal name = std::min(std::max(tile.width() / 9, 9.0), 13.0);
    const qreal size = tile.height() > 50 ? std::min(std::max(tile.width() / 11, 8.0), 11.0) : 0;
    return {name, size};
}

void TreemapView::setNodes(const QList<FolderSizeNode> &nodes, qint64 totalBytes)
{
    m_nodes = nodes;
    m_total = totalBytes;
    m_dirty = true;
    // Both indices point into the old tiles, so they are dropped.
    m_pressed = m_hovered = -1;
    update();
}

const QList<TreemapLayout::Tile> &TreemapView::tiles() const
{
    // Const, but it refreshes the cached tiles when the nodes changed or the widget's size differs
    // from the last layout.
    if (m_dirty || m_laidOutFor != size()) {
        m_tiles = TreemapLayout::layout(m_nodes, m_total, QSizeF(size()));
        m_laidOutFor = size();
        m_dirty = false;
    }
    return m_tiles;
}

// The first tile in tile order that contains the point, so a point on an edge that two tiles share
// goes to the earlier one; -1 for none.
int TreemapView::tileAt(const QPointF &point) const
{
    const QList<TreemapLayout::Tile> &all = tiles();
    for (int i = 0; i < int(all.size()); ++i)
        if (all.at(i).rect.contains(point))
            return i;
    return -1;
}

QString TreemapView::tileTip(int tile) const
{
    // `tile` must be a valid index into tiles().
    const FolderSizeNode &node = m_nodes.at(tiles().at(tile).node);
    return tr("%1 — %2").arg(node.name, node.formattedSize());
}

void TreemapView::paintTile(QPainter &painter, const TreemapLayout::Tile &tile, bool hovered) const
{
    const QRectF r = tile.rect;
    // Colour indices are unbounded and wrap around the palette.
    const auto &pair = palette().at(tile.colorIndex % palette().size());
    // Three layers: a diagonal base, a white highlight over the top 28%, and a shade from 45% down
    // to the bottom.
    QLinearGradient base(r.topLeft(), r.bottomRight());
    base.setColorAt(0, pair.first);
    base.setColorAt(1, pair.second);
    painter.fillRect(r, base);
    QLinearGradient highlight(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + 0.28 * r.height()));
    highlight.setColorAt(0, QColor(255, 255, 255, int(0.22 * 255)));
    highlight.setColorAt(1, Qt::transparent);
    painter.fillRect(r, highlight);
    QLinearGradient shade(QPointF(r.center().x(), r.top() + 0.45 * r.height()), QPointF(r.center().x(), r.bottom()));
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, QColor(0, 0, 0, int(0.45 * 255)));
    painter.fillRect(r, shade);
    if (hovered)
        painter.fillRect(r, QColor(255, 255, 255, 30));
    painter.setPen(QPen(QColor(255, 255, 255, int(0.22 * 255)), 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a point so the 1-point outline lies inside the tile.
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));

    const auto [nameSize, sizeSize] = labelSizes(r.size());
    if (nameSize <= 0)
        return;
    const FolderSizeNode &node = m_nodes.at(tile.node);
    const QRectF text = r.adjusted(9, 8, -9, -8);
    QFont nameFont = font();
    nameFont.setPointSizeF(nameSize);
    nameFont.setBold(true);
    const QFontMetricsF nameMetrics(nameFont);
    // At most two lines of the name, broken between words where it can be, the last cut short.
    QStringList lines;
    const QString name = Platform::visibleText(node.name);
    // If the name does not fit, it is broken at the last space whose left part fits. "Old Photos
    // Backup" may give "Old Photos" and then "Backup", elided if need be. With no usable space,
    // the whole name is elided on one line.
    if (nameMetrics.horizontalAdvance(name) <= text.width()) {
        lines << name;
    } else {
        qsizetype cut = name.lastIndexOf(u' ');
        while (cut > 0 && nameMetrics.horizontalAdvance(name.left(cut)) > text.width())
            cut = name.lastIndexOf(u' ', cut - 1);
        if (cut > 0)
            lines << name.left(cut) << nameMetrics.elidedText(name.mid(cut + 1), Qt::ElideRight, text.width());
        else
            lines << nameMetrics.elidedText(name, Qt::ElideRight, text.width());
    }
    qreal y = text.top();
    const auto shadowed = [&](const QRectF &box, const QString &s, const QColor &color, qreal shadowOpacity) {
        painter.setPen(QColor(0, 0, 0, int(shadowOpacity * 255)));
        painter.drawText(box.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, s);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
    };
    painter.setFont(nameFont);
    for (const QString &line : std::as_const(lines)) {
        // A line that would pass the tile's bottom, and any after it, is skipped.
        if (y + nameMetrics.height() > r.bottom())
            break;
        shadowed(QRectF(text.left(), y, text.width(), nameMetrics.height()), line, Qt::white, 0.7);
        y += nameMetrics.height();
    }
    if (sizeSize > 0) {
        QFont sizeFont = font();
        sizeFont.setPointSizeF(sizeSize);
        sizeFont.setWeight(QFont::Medium);
        const QFontMetricsF sizeMetrics(sizeFont);
        // A 2-point gap below the name; the size is drawn only if it fits above the tile's bottom.
        y += 2;
        if (y + sizeMetrics.height() <= r.bottom()) {
            painter.setFont(sizeFont);
            shadowed(QRectF(text.left(), y, text.width(), sizeMetrics.height()),
                     sizeMetrics.elidedText(node.formattedSize(), Qt::ElideRight, text.width()),
                     QColor(255, 255, 255, int(0.8 * 255)), 0.5);
        }
    }
}

QColor TreemapView::frameColor()
{
    // The same faint white edge in either appearance.
    return QColor(255, 255, 255, qRound(255 * 0.08));
}

void TreemapView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-point inset puts the 1-point outline on whole pixels; the corners have a radius of
    // 12.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // No fill of its own: where no tile lies (an empty level, children too thin for a tile) the
    // screen shows through, inside the outline.
    painter.setClipPath(frame);
    const QRectF exposed = event->rect();
    const QList<TreemapLayout::Tile> &all = tiles();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Only tiles meeting the exposed area are painted, which keeps the hover repaints of one or
    // two tiles cheap. Only folder tiles show the hover tint.
    for (int i = 0; i < int(all.size()); ++i)
        if (all.at(i).rect.intersects(exposed))
            paintTile(painter, all.at(i), i == m_hovered && m_nodes.at(all.at(i).node).isDirectory);
    // Clipping is turned off before the outline is stroked, since the clip path would cut away the
    // outer half of the stroke.
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(frameColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
}

void TreemapView::resizeEvent(QResizeEvent *event)
{
    // Old indices would point into the tiles laid out for the former size.
    m_pressed = m_hovered = -1;
    QWidget::resizeEvent(event);
}

void TreemapView::mousePressEvent(QMouseEvent *event)
{
    // A press with another button clears the press, so its release cannot click.
    m_pressed = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
}

void TreemapView::mouseReleaseEvent(QMouseEvent *event)
{
    const int tile = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    const int pressed = m_pressed;
    // Every release ends the press, whether it clicks or not.
    m_pressed = -1;
    if (tile < 0 || tile != pressed)
        return;
    // A copy, so the emitted node holds even if a receiver replaces the view's nodes.
    const FolderSizeNode node = m_nodes.at(tiles().at(tile).node);
    if (node.isDirectory)
        emit folderClicked(node);
}

void TreemapView::mouseMoveEvent(QMouseEvent *event)
{
    const int tile = tileAt(event->position());
    if (tile == m_hovered)
        return;
    const QList<TreemapLayout::Tile> &all = tiles();
    // Repaints only the tile left and the tile entered.
    if (m_hovered >= 0 && m_hovered < all.size())
        update(all.at(m_hovered).rect.toAlignedRect());
    m_hovered = tile;
    if (tile >= 0) {
        update(all.at(tile).rect.toAlignedRect());
        setCursor(m_nodes.at(all.at(tile).node).isDirectory ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void TreemapView::leaveEvent(QEvent *event)
{
    if (m_hovered >= 0 && m_hovered < tiles().size())
        update(tiles().at(m_hovered).rect.toAlignedRect());
    m_hovered = -1;
    QWidget::leaveEvent(event);
}

bool TreemapView::event(QEvent *event)
{
    // The tip is tied to the tile's rectangle, so it goes away when the pointer leaves that tile;
    // returning true ends the tooltip handling here.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int tile = tileAt(help->pos());
        if (tile >= 0)
            QToolTip::showText(help->globalPos(), Ui::plainToolTip(tileTip(tile)), this,
                               tiles().at(tile).rect.toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
