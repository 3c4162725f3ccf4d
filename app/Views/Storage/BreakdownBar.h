#pragma once

#include "Views/Storage/StorageCategories.h"

#include <QWidget>

class FlowLayout;

// How the level's bytes divide among file categories: a thin bar with one coloured segment per
// category, largest first (each at least 2 points wide, its label and size as its tip), over a
// legend of the six largest. Hidden when the level has no children.
class BreakdownBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLegendItems = 6;

    explicit BreakdownBar(QWidget *parent = nullptr);

    void setNodes(const QList<FolderSizeNode> &nodes);
    const QList<StorageCategories::Entry> &entries() const { return m_entries; }
    // The segments' rectangles for a bar `width` wide, in entry order.
    QList<QRectF> segments(qreal width) const;
    QString segmentTip(int entry) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF barRect() const;

    QList<StorageCategories::Entry> m_entries;
    qint64 m_total = 0;
    FlowLayout *m_legend = nullptr;
};
