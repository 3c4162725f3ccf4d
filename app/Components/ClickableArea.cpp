/*
 * Turns a left click released inside the widget, or Space, Return or Enter while it has focus,
 * into clicked(). It updates m_pressed and m_hover with a repaint so drawing can follow them.
 */
#include "Components/ClickableArea.h"

#include <QKeyEvent>
#include <QMouseEvent>

ClickableArea::ClickableArea(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ClickableArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    event->accept();
}

void ClickableArea::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget, or after the pointer left (leaveEvent clears m_pressed), does
    // not fire.
    const bool fire = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    event->accept();
    // Emitted only after the pressed state is reset and a repaint is asked for.
    if (fire)
        emit clicked();
}

void ClickableArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickableArea::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void ClickableArea::leaveEvent(QEvent *)
{
    m_hover = false;
    m_pressed = false;
    update();
}
