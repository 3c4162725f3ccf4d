#include "Components/WindowScroll.h"

#include "Components/IntoView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollBar>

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

void WindowScroll::resizeEvent(QResizeEvent *event)
{
    fitHeight();
    QScrollArea::resizeEvent(event);
}

bool WindowScroll::eventFilter(QObject *watched, QEvent *event)
{
    // Another screen, or a page that grew: what the content needs may have changed.
    if (watched == m_watched && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QScrollArea::eventFilter(watched, event);
}

void WindowScroll::fitHeight()
{
    QWidget *content = widget();
    if (!content)
        return;
    if (content != m_watched) {
        m_watched = content;
        m_drawnHeight = content->minimumHeight();
        content->installEventFilter(this);
    }
    const int needed = content->layout() ? content->layout()->minimumSize().height() : m_drawnHeight;
    // The room below a sideways scroll bar, where the window is also narrower than the content.
    int room = maximumViewportSize().height();
    if (content->minimumWidth() > maximumViewportSize().width())
        room -= horizontalScrollBar()->sizeHint().height();
    const int height = qMax(needed, qMin(room, m_drawnHeight));
    if (content->minimumHeight() != height)
        content->setMinimumHeight(height);
}
