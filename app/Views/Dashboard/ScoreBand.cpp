/*
 * Draws one score band: a rounded 6-high track with a fill sized by points over maximum, then a
 * coloured dot and the caption on the line below. The caption is built once in the constructor.
 * The minimum width and the fixed height both come from the same scaled 9-pixel medium caption
 * font.
 */
#include "Views/Dashboard/ScoreBand.h"

#include "Platform/Theme.h"
#include "Views/Dashboard/DashboardTexts.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The caption's line starts below the bar, with its dot in the line's middle and its text after
// the dot.
constexpr int kCaptionTop = 12;
// Space kept below the caption line.
constexpr int kCaptionBottom = 2;
constexpr int kCaptionLeft = 9;
}

ScoreBand::ScoreBand(const QString &label, qint64 points, qint64 maximum, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_points(points)
    , m_maximum(maximum)
    , m_color(color)
{
    m_caption = DashboardTexts::bandCaption(label, points, maximum);
    setObjectName(QStringLiteral("band_") + label);
    // Never narrower than its caption: a figure cut short ("Storage  1…") reads as another.
    setMinimumWidth(qMax(40, kCaptionLeft + QFontMetrics(captionFont(font())).horizontalAdvance(m_caption) + 1));
    setFixedHeight(bandHeight());
    setToolTip(m_caption);
}

double ScoreBand::fillWidth(qint64 points, qint64 maximum, double width)
{
    // A zero or negative maximum gives no fill instead of dividing by zero.
    if (maximum <= 0)
        return 0;
    // Clamped to the track: 35 of 40 on a 200-wide band gives 175; 50 of 40 stays at 200, and
    // negative points give 0.
    return qBound(0.0, double(points) * width / double(maximum), width);
}

QFont ScoreBand::captionFont(const QFont &base)
{
    QFont f = base;
    // The pixel size is set outright, so the caption ignores the base font's size.
    f.setPixelSize(Theme::scaled(9));
    f.setWeight(QFont::Medium);
    return f;
}

int ScoreBand::captionHeight(const QFont &font)
{
    // At least 14 high, so the 5-pixel dot and the text keep room with small fonts.
    return qMax(14, QFontMetrics(font).height());
}

int ScoreBand::bandHeight()
{
    // With a 14-high caption line this is 12 + 14 + 2 = 28.
    return kCaptionTop + captionHeight(captionFont(Theme::font(Theme::TextStyle::body))) + kCaptionBottom;
}

void ScoreBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 2, w, 6), 3, 3);
    p.fillPath(track, Theme::color(Theme::Color::secondaryLabel, 0.15));
    const double fw = fillWidth(m_points, m_maximum, w);
    // Skipped at zero, so no sliver of fill is drawn.
    if (fw > 0) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 2, fw, 6), 3, 3);
        p.fillPath(fill, Theme::withOpacity(m_color, 0.8));
    }
    const QFont f = captionFont(font());
    const int line = captionHeight(f);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // The 5-pixel dot is centred on the caption line: with a 14-high line its top is 12 + 7 - 2.5
    // = 16.5.
    p.drawEllipse(QRectF(0, kCaptionTop + line / 2.0 - 2.5, 5, 5));
    p.setFont(f);
    p.setPen(Theme::color(Theme::Color::secondaryLabel));
    const QRectF textRect(kCaptionLeft, kCaptionTop, w - kCaptionLeft, line);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(m_caption, Qt::ElideRight, int(textRect.width())));
}
