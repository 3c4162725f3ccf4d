#include "Components/WindowScroll.h"

#include <QKeyEvent>

WindowScroll::WindowScroll(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
}

void WindowScroll::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
