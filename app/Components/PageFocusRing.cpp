#include "Components/PageFocusRing.h"

#include "Components/RingOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr char kFollowsTheKeys[] = "pageFollowsTheKeys";

// The scroll area brings a control into view only when Tab moves the keys within it: from
// outside (the sidebar, the next page) the keys land out of sight. One watch for every page
// brings each control the keys reach by Tab into view of the pages it lies on.
class KeysIntoView : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return QObject::eventFilter(watched, event);
        auto *control = static_cast<QWidget *>(watched);
        for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(p);
            if (area && area->property(kFollowsTheKeys).toBool() && area->widget() && area->widget()->isAncestorOf(control))
                area->ensureWidgetVisible(control);
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchTheKeys()
{
    static QPointer<KeysIntoView> instance;
    if (!instance && qApp) {
        instance = new KeysIntoView;
        instance->setParent(qApp);
        qApp->installEventFilter(instance);
    }
}

}

// The ring is a widget of its own: a style sheet on the area would reach every widget on the page
// and change how they are drawn and sized.
PageFocusRing::PageFocusRing(QScrollArea *area) : QObject(area), m_area(area), m_ring(new RingOverlay(area, 0))
{
    area->setProperty(kFollowsTheKeys, true);
    watchTheKeys();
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
