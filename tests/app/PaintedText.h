#pragma once

// The texts a widget draws, as its painter hands them to the paint engine: what the user reads,
// whichever way a screen draws it (a label, a button, a row's delegate, a tile).

#include <QAbstractItemView>
#include <QHash>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <cmath>

namespace PaintedText {

// A paint engine that draws nothing and keeps each run of text with where it stands.
class RecordingEngine : public QPaintEngine
{
public:
    struct Run
    {
        QPointF origin; // on the baseline, in the device's coordinates
        qreal width = 0;
        QString text;
        qreal ascent = 0; // the font's, above and below the baseline
        qreal descent = 0;
    };
    QList<Run> runs;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    // Shapes and pictures are passed by; the base class would turn one kind of shape into
    // another without end.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath &) override { }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        runs.append({m_transform.map(p), item.width(), item.text(), item.ascent(), item.descent()});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QSize &size) : m_size(size) { }
    ~RecordingDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<RecordingEngine::Run> &runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

// A line of text as drawn, with the box it takes: its width, and its font's height about its
// baseline.
struct Line
{
    QString text;
    QRectF box;
};

// The texts drawn on `device`, each line of text whole: a painter may hand a line over in pieces
// (a fallback font for the ellipsis), which are joined where one ends at the next one's start on
// the same baseline.
inline QList<Line> boxedLinesOf(const RecordingDevice &device)
{
    QList<Line> lines;
    QPointF end;
    for (const RecordingEngine::Run &run : device.runs()) {
        const QRectF box(run.origin.x(), run.origin.y() - run.ascent, run.width, run.ascent + run.descent);
        if (!lines.isEmpty() && std::abs(run.origin.y() - end.y()) < 0.5 && std::abs(run.origin.x() - end.x()) < 1.5)
            lines.last().text += run.text, lines.last().box |= box;
        else
            lines.append({run.text, box});
        end = run.origin + QPointF(run.width, 0);
    }
    return lines;
}

inline QStringList linesOf(const RecordingDevice &device)
{
    QStringList texts;
    for (const Line &line : boxedLinesOf(device))
        texts << line.text;
    return texts;
}

// The texts that `widget` and its children draw, each line whole.
inline QStringList of(QWidget *widget)
{
    RecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return linesOf(device);
}

// Where two texts drawn in one row of a list lie over each other (a figure drawn across the end
// of a path), for every list the window shows: each list's rows as its own painting draws them.
// Texts that merely touch, by a pixel of a font's rounding, are apart.
inline QStringList overlapsInRows(QWidget *window)
{
    QStringList out;
    for (auto *view : window->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        QWidget *viewport = view->viewport();
        RecordingDevice device(viewport->size());
        viewport->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        QHash<QPersistentModelIndex, QList<Line>> rows;
        for (const Line &line : boxedLinesOf(device))
            if (const QModelIndex index = view->indexAt(line.box.center().toPoint()); index.isValid())
                rows[index] << line;
        for (const QList<Line> &row : std::as_const(rows))
            for (qsizetype i = 0; i < row.size(); ++i)
                for (qsizetype j = i + 1; j < row.size(); ++j)
                    if (const QRectF both = row[i].box & row[j].box; both.width() > 1 && both.height() > 1)
                        out << QStringLiteral("drawn over each other in a row of %1: \"%2\" and \"%3\"")
                                   .arg(view->objectName(), row[i].text, row[j].text);
    }
    return out;
}

}
