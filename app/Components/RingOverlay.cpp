/*
 * Draws a two-pixel focus-coloured outline as a child laid over its target. The constructor hides
 * it and watches the target; setShown sizes and raises it before showing it. The filter then keeps
 * its size and stacking in step with the target.
 */
#include "Components/RingOverlay.h"

#include "Platform/Theme.h"

#include <QEvent>
#include <QPainter>

RingOverlay::RingOverlay(QWidget *target, qreal radius) : QWidget(target), m_target(target), m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
}

void RingOverlay::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (shown) {
        // Sized and raised only when shown, since a hidden ring needs neither; the filter keeps
        // the size current afterwards.
        setGeometry(m_target->rect());
        raise();
    }
    setVisible(shown);
}

bool RingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_target->rect());
        else if (event->type() == QEvent::ChildAdded && m_shown)
            raise(); // a part the target adds later (a text field's symbol) would cover the ring
    }
    return QWidget::eventFilter(watched, event);
}

void RingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width so the whole stroke stays inside the widget: a 100×40 target
    // gives an edge from (1,1) that is 98×38.
    const QRectF edge = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(edge, m_radius, m_radius);
    } else {
        painter.drawRect(edge);
    }
}
