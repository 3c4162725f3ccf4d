/*
 * Draws a level's byte split as a thin bar above a wrapping legend. setNodes recomputes the
 * category entries and the total, rebuilds the legend and shows the widget only when there is at
 * least one entry. paintEvent and the tooltip handler both take their rectangles from segments, so
 * the tip under the pointer always belongs to the segment drawn there. The bar fills the top
 * kBarHeight pixels by itself; the layout's top margin is what keeps the legend below it.
 */
#include "Views/Storage/BreakdownBar.h"

#include "Components/FlowLayout.h"
#include "Components/Ui.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Walks/ByteSum.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 8;
constexpr int kSegmentGap = 2;
// A category with a tiny share still gets two pixels, so it stays visible and can be hovered for
// its tip.
constexpr qreal kMinimumSegment = 2;

// The legend's round colour mark.
class Dot : public QWidget
{
public:
    Dot(StorageCategories::Tint tint, QWidget *parent = nullptr) : QWidget(parent), m_tint(tint) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(StorageCategories::color(m_tint));
        p.drawEllipse(rect());
    }

private:
    StorageCategories::Tint m_tint;
};
}

BreakdownBar::BreakdownBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("breakdownBar"));
    auto *column = new QVBoxLayout(this);
    // The top margin reserves the strip paintEvent draws the bar into, with 6 pixels between bar
    // and legend.
    column->setContentsMargins(0, kBarHeight + 6, 0, 0);
    column->setSpacing(0);
    // A folder of many kinds at a large desktop font needs more than a narrow page's width for
    // its legend: the entries go on on the next line rather than widen the page.
    m_legend = new FlowLayout(12, 4);
    column->addLayout(m_legend);
    // Hidden until setNodes brings at least one entry.
    setVisible(false);
}

void BreakdownBar::setNodes(const QList<FolderSizeNode> &nodes)
{
    // Shares are measured against the total of every node's totalBytes, so entries that sum to
    // less leave the bar short of the right edge.
    m_entries = StorageCategories::typeBreakdown(nodes);
    m_total = ByteSum::ofSizes(nodes, &FolderSizeNode::totalBytes);
    // The previous level's legend goes first; without this every call would add another set of
    // entries.
    Ui::clearLayout(m_legend);
    // Only the first kLegendItems entries get a legend line; the bar still draws a segment for
    // each entry.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_entries.size(), kLegendItems); ++i) {
        const StorageCategories::Entry &e = m_entries.at(i);
        auto *item = new QWidget;
        item->setObjectName(QStringLiteral("legendItem"));
        auto *parts = new QHBoxLayout(item);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(4);
        parts->addWidget(new Dot(e.tint));
        parts->addWidget(Ui::label(e.label, Theme::TextStyle::caption, Theme::Color::secondaryLabel));
        parts->addWidget(Ui::label(Platform::formatByteCount(e.bytes), Theme::TextStyle::caption,
                                   Theme::Color::secondaryLabel, QFont::DemiBold));
        m_legend->addWidget(item);
    }
    setVisible(!m_entries.isEmpty());
    update();
}

QList<QRectF> BreakdownBar::segments(qreal width) const
{
    QList<QRectF> out;
    qreal x = 0;
    for (const StorageCategories::Entry &e : m_entries) {
        // The share is clamped to [0, 1], and a zero total makes every share 0, so each segment
        // falls back to the minimum width. Example: width 200, total 1000, entries of 600, 390 and
        // 2 bytes give widths 120, 78 and 2 (0.4 raised to 2) at x 0, 122 and 202.
        const double share = m_total > 0 ? std::clamp(double(e.bytes) / double(m_total), 0.0, 1.0) : 0.0;
        const qreal w = std::max(kMinimumSegment, width * share);
        out.append(QRectF(x, 0, w, kBarHeight));
        // Gaps and minimum widths can carry the last segments past the bar's width; paintEvent's
        // clip cuts them off there.
        x += w + kSegmentGap;
    }
    return out;
}

QString BreakdownBar::segmentTip(int entry) const
{
    // `entry` must index m_entries; the tooltip handler passes an index into segments, which is in
    // entry order.
    const StorageCategories::Entry &e = m_entries.at(entry);
    return tr("%1: %2").arg(e.label, Platform::formatByteCount(e.bytes));
}

QRectF BreakdownBar::barRect() const
{
    return QRectF(0, 0, width(), kBarHeight);
}

void BreakdownBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Clipping to the rounded bar rounds its two ends and hides whatever runs past the right edge.
    QPainterPath clip;
    clip.addRoundedRect(barRect(), 4, 4);
    p.setClipPath(clip);
    const QList<QRectF> rects = segments(width());
    // segments returns one rectangle per entry, so m_entries.at(i) stays in range.
    for (int i = 0; i < int(rects.size()); ++i) {
        QPainterPath segment;
        segment.addRoundedRect(rects.at(i), 2, 2);
        p.fillPath(segment, StorageCategories::color(m_entries.at(i).tint));
    }
}

bool BreakdownBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QList<QRectF> rects = segments(width());
        for (int i = 0; i < int(rects.size()); ++i) {
            // The hit area reaches 2 pixels above and below the 8-pixel bar so the thin segments
            // are easier to hover.
            if (rects.at(i).adjusted(0, -2, 0, 2).contains(help->pos())) {
                // Passing the segment's rectangle makes the tip go away once the pointer leaves
                // that segment.
                QToolTip::showText(help->globalPos(), Ui::plainToolTip(segmentTip(i)), this,
                                   rects.at(i).toAlignedRect());
                return true;
            }
        }
        // Outside every segment the tip is hidden and the event is still taken, so no other
        // tooltip shows for the widget.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
