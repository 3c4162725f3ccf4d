#include "Components/FocusRing.h"

#include "Platform/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

FocusRing::FocusRing(QWidget *control, qreal radius)
    : QObject(control), m_control(control), m_overlay(new QWidget(control)), m_radius(radius)
{
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAttribute(Qt::WA_NoSystemBackground);
    m_overlay->setFocusPolicy(Qt::NoFocus);
    m_overlay->hide();
    m_overlay->installEventFilter(this);
    control->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Paint) {
        QPainter painter(m_overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(m_overlay->rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
        return true;
    }
    if (watched != m_control)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        m_overlay->setGeometry(m_control->rect());
        break;
    case QEvent::ChildAdded:
        // A part the control adds later (a text field's symbol) would cover the ring.
        if (m_overlay->isVisible())
            m_overlay->raise();
        break;
    case QEvent::FocusIn:
        show(true);
        break;
    case QEvent::FocusOut:
        show(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::show(bool shown)
{
    if (shown) {
        m_overlay->setGeometry(m_control->rect());
        m_overlay->raise();
    }
    m_overlay->setVisible(shown);
}
