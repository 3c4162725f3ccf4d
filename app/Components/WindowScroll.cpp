#include "Components/WindowScroll.h"

#include "Components/IntoView.h"

#include <QKeyEvent>

WindowScroll::WindowScroll(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    IntoView::followTheKeys();
}

void WindowScroll::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
