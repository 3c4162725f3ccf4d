#include "Components/SplitOpening.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

SplitOpening::SplitOpening(QWidget *view, QSplitter *split, Leading leading)
    : QObject(view)
    , m_split(split)
    , m_leading(std::move(leading))
{
    connect(split, &QSplitter::splitterMoved, this, [this] { m_chosenByUser = true; });
    view->installEventFilter(this);
}

bool SplitOpening::eventFilter(QObject *watched, QEvent *event)
{
    // The view's layout has already given the split its new size when the view hears of its own.
    if (event->type() == QEvent::Resize && !m_chosenByUser) {
        const int room = m_split->width() - m_split->handleWidth();
        if (const std::optional<int> leading = m_leading(room))
            m_split->setSizes({*leading, std::max(0, room - *leading)});
    }
    return QObject::eventFilter(watched, event);
}
