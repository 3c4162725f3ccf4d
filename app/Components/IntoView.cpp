#include "Components/IntoView.h"

#include "Components/AppWideFilter.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Room left around the part, so that a ring drawn round it shows too.
constexpr int kRingRoom = 8;

// The value that shows [start, start + length) in a window of `visible` beginning at `at`.
int scrolledTo(int at, int visible, int start, int length)
{
    if (length + 2 * kRingRoom > visible)
        return start - kRingRoom;
    if (start - kRingRoom < at)
        return start - kRingRoom;
    if (start + length + kRingRoom > at + visible)
        return start + length + kRingRoom - visible;
    return at;
}

// What of `part` is to be seen, in its own coordinates; empty for nothing.
QRect shownRect(QWidget *part)
{
    if (auto *list = qobject_cast<QAbstractItemView *>(part)) {
        const QModelIndex current = list->currentIndex();
        if (!current.isValid())
            return {};
        const QRect row = list->visualRect(current);
        return QRect(list->viewport()->mapTo(list, row.topLeft()), row.size());
    }
    return part->rect();
}

class KeysIntoView : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        // A click lands where the pointer is, and a window active again finds its keys where
        // the user left them: neither moves what is seen.
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason: {
            auto *control = static_cast<QWidget *>(watched);
            // A screen that holds the keys while it waits for its main control is no control.
            if (!(control->focusPolicy() & Qt::TabFocus) || control->isWindow())
                break;
            IntoView::show(control);
            // And again once placed: the keys often land on a screen the program has only just
            // opened. Should they go on meanwhile, the control they go to is shown after this one.
            IntoView::showSettled(control);
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}

namespace IntoView {

namespace {
// Shows `own`, a rectangle in `part`'s coordinates, in every scroll area `part` lies in.
void showRect(QWidget *part, const QRect &own)
{
    for (QWidget *p = part->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(part))
            continue;
        QWidget *content = area->widget();
        const QRect rect(part->mapTo(content, own.topLeft()), own.size());
        const QSize visible = area->viewport()->size();
        QScrollBar *vertical = area->verticalScrollBar();
        QScrollBar *horizontal = area->horizontalScrollBar();
        vertical->setValue(scrolledTo(vertical->value(), visible.height(), rect.top(), rect.height()));
        horizontal->setValue(scrolledTo(horizontal->value(), visible.width(), rect.left(), rect.width()));
    }
}
}

void show(QWidget *part)
{
    if (!part || !part->isVisible())
        return;
    const QRect own = shownRect(part);
    if (!own.isEmpty())
        showRect(part, own);
}

void showRowSettled(QAbstractItemView *list, const QModelIndex &row)
{
    QTimer::singleShot(0, list, [list = QPointer<QAbstractItemView>(list), row = QPersistentModelIndex(row)] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!list || !list->isVisible() || !row.isValid())
            return;
        const QRect shown = list->visualRect(row);
        if (!shown.isEmpty())
            showRect(list, QRect(list->viewport()->mapTo(list, shown.topLeft()), shown.size()));
    });
}

void showSettled(QWidget *part)
{
    QTimer::singleShot(0, part, [part = QPointer<QWidget>(part)] {
        // A layout placed may ask the one around it to place again: all of them, first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (part)
            show(part);
    });
}

void followTheKeys()
{
    AppWideFilter::installed<KeysIntoView>();
}

}
