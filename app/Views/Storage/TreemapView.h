#pragma once

#include "Services/FolderSizeService.h"
#include "Views/Storage/TreemapLayout.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QWidget>

// The level drawn as a treemap: one shaded tile per child, its area in proportion to the
// child's size, labelled with the name (and the size) where the tile has room, the name and size
// as the tile's tip, and a click on a folder's tile steps into it. The layout is made once per
// level and size; painting draws only the tiles in the exposed part.
class TreemapView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 420;

    explicit TreemapView(QWidget *parent = nullptr);

    void setNodes(const QList<FolderSizeNode> &nodes, qint64 totalBytes);
    // The tiles for the present size (laid out when asked first).
    const QList<TreemapLayout::Tile> &tiles() const;
    const QList<FolderSizeNode> &nodes() const { return m_nodes; }
    // The tile under a point, or -1.
    int tileAt(const QPointF &point) const;
    // The tip of a tile: its name, " — " and its size.
    QString tileTip(int tile) const;

    // The six gradient pairs (light, dark) the colour indices are mapped onto, in turn.
    static const QList<QPair<QColor, QColor>> &palette();
    // The outline of the rounded area the tiles lie in.
    static QColor frameColor();
    // The label fonts' point sizes for a tile (name, size); 0 where that line is not shown.
    static QPair<qreal, qreal> labelSizes(const QSizeF &tile);

signals:
    void folderClicked(const FolderSizeNode &node);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void paintTile(QPainter &painter, const TreemapLayout::Tile &tile, bool hovered) const;

    QList<FolderSizeNode> m_nodes;
    qint64 m_total = 0;
    mutable QList<TreemapLayout::Tile> m_tiles;
    mutable QSize m_laidOutFor;
    mutable bool m_dirty = true;
    int m_pressed = -1;
    int m_hovered = -1;
};
