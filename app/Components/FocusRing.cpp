/*
 * Shows a RingOverlay on the control while it holds the keyboard: a filter on the control turns it
 * on at FocusIn and off at FocusOut, passing every event on.
 */
#include "Components/FocusRing.h"

#include "Components/RingOverlay.h"

#include <QEvent>
#include <QWidget>

FocusRing::FocusRing(QWidget *control, qreal radius)
    : QObject(control)
    , m_control(control)
    , m_ring(new RingOverlay(control, radius))
{
    control->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_ring->setShown(event->type() == QEvent::FocusIn);
    return QObject::eventFilter(watched, event);
}
