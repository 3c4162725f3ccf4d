#include "Components/PageFocusRing.h"

#include "Components/IntoView.h"
#include "Components/RingOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

// The ring is a widget of its own: a style sheet on the area would reach every widget on the page
// and change how they are drawn and sized.
PageFocusRing::PageFocusRing(QScrollArea *area) : QObject(area), m_area(area), m_ring(new RingOverlay(area, 0))
{
    IntoView::followTheKeys();
    area->installEventFilter(this);
}

bool PageFocusRing::isShown() const
{
    return m_ring->isShown();
}

bool PageFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // The area scrolls by lines and by pages; to its ends, too, as a page does.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            QScrollBar *bar = m_area->verticalScrollBar();
            bar->setValue(key == Qt::Key_Home ? bar->minimum() : bar->maximum());
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_ring->setShown(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                         || (reason == Qt::ActiveWindowFocusReason && m_shownBeforeLeaving));
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_shownBeforeLeaving = reason == Qt::ActiveWindowFocusReason && isShown();
        m_ring->setShown(false);
    }
    return QObject::eventFilter(watched, event);
}
