/*
 * Paints a rounded rectangle filled with m_fill, with an outline only when one is set. Each setter
 * stores its value and repaints. setShadow instead installs or removes a drop shadow effect on the
 * widget.
 */
#include "Components/Panel.h"

#include "Platform/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

Panel::Panel(QWidget *parent) : QWidget(parent)
{
    m_fill = Theme::color(Theme::Color::controlBackground);
}

void Panel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void Panel::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void Panel::setOutline(const QColor &color, qreal width)
{
    m_outline = color;
    m_outlineWidth = width;
    update();
}

void Panel::setShadow(bool on)
{
    m_shadow = on;
    // Each call with true installs a new effect; Qt deletes the one already installed.
    if (on) {
        auto *effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(Theme::color(Theme::Color::shadow));
        effect->setBlurRadius(10); // a blur radius of 5 as the effect counts it
        effect->setOffset(0, 2);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on the path, so the path is inset by half the pen width to keep the
    // stroke inside the widget: a 2 px outline gives a 1 px inset.
    const qreal inset = m_outlineWidth > 0 ? m_outlineWidth / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    p.fillPath(path, m_fill);
    // The default outline is an invalid colour with width 0, so nothing is drawn until setOutline
    // is called.
    if (m_outlineWidth > 0 && m_outline.isValid() && m_outline.alpha() > 0) {
        p.setPen(QPen(m_outline, m_outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}
