#include "Components/PageFocusRing.h"

#include "Platform/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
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

PageFocusRing::PageFocusRing(QScrollArea *area) : QObject(area), m_area(area), m_overlay(new QWidget(area))
{
    area->setProperty(kFollowsTheKeys, true);
    watchTheKeys();
    // A plain widget painted from here: a style sheet on the area would reach every widget on
    // the page and change how they are drawn and sized.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAttribute(Qt::WA_NoSystemBackground);
    m_overlay->setFocusPolicy(Qt::NoFocus);
    m_overlay->hide();
    m_overlay->installEventFilter(this);
    area->installEventFilter(this);
}

bool PageFocusRing::isShown() const
{
    return m_shown;
}

bool PageFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Paint) {
        QPainter painter(m_overlay);
        painter.setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(m_overlay->rect()).adjusted(1, 1, -1, -1));
        return true;
    }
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
    } else if (event->type() == QEvent::Resize) {
        m_overlay->setGeometry(m_area->rect());
    } else if (event->type() == QEvent::ChildAdded && m_shown) {
        m_overlay->raise(); // a widget put on the area later would cover the ring
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        show(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
             || (reason == Qt::ActiveWindowFocusReason && m_shownBeforeLeaving));
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_shownBeforeLeaving = reason == Qt::ActiveWindowFocusReason && isShown();
        show(false);
    }
    return QObject::eventFilter(watched, event);
}

void PageFocusRing::show(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (shown) {
        m_overlay->setGeometry(m_area->rect());
        m_overlay->raise();
    }
    m_overlay->setVisible(shown);
}
