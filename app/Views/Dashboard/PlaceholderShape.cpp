/*
 * Paints a flat rounded rectangle over the whole widget in the theme's secondary label colour,
 * using the corner radius and opacity given at construction.
 */
#include "Views/Dashboard/PlaceholderShape.h"

#include "Platform/Theme.h"

#include <QPainter>
#include <QPainterPath>

PlaceholderShape::PlaceholderShape(qreal radius, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_opacity(opacity)
{
}

void PlaceholderShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, Theme::color(Theme::Color::secondaryLabel, m_opacity));
}
