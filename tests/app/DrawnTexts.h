/*
 * The device owns its engine and returns it for every painter, so each text item drawn in any
 * painting of the device lands in one list that grows until the device is destroyed. Pictures,
 * shapes and state changes are dropped, and the width and height given at construction are all the
 * painter learns about the surface.
 */
#pragma once

// What a painting writes, text by text: a paint device that keeps each text drawn on it (as
// drawn, after any shortening) with where it starts, instead of pixels.

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>

#include <memory>

class DrawnTexts : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QPointF at;
    };

    DrawnTexts(int width, int height) : m_width(width), m_height(height), m_engine(std::make_unique<Engine>()) {}
    ~DrawnTexts() override = default;

    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    const QList<Text> &texts() const { return m_engine->texts; }

    // The first text drawn that starts with `start`; an empty text when there is none.
    Text startingWith(const QString &start) const
    {
        for (const Text &t : texts())
            if (t.text.startsWith(start))
                return t;
        // An empty Text has an empty string and the point (0,0), so a caller tells "none" apart by
        // text.isEmpty().
        return {};
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        // At 96 dots per inch one pixel is 25.4/96 mm, kept in integers as 254/960: a width of 960
        // pixels reports 254 mm.
        case PdmWidthMM: return m_width * 254 / 960;
        case PdmHeightMM: return m_height * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The engine claims every feature, so the painter passes the point in its own
            // coordinates; mapping it through the painter's current transform gives where it
            // stands on the device, e.g. (5,0) under a translation of (10,20) is kept as (15,20).
            texts.append({item.text(), painter()->transform().map(p)});
        }
        Type type() const override { return QPaintEngine::User; }

        QList<Text> texts;
    };

    int m_width;
    int m_height;
    std::unique_ptr<Engine> m_engine;
};
