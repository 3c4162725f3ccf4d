#include "Views/Clean/JunkRowDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

bool JunkRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // A little room around the control: it is small, and a click just beside it means it.
    const auto onControl = [&] {
        return canToggle(index)
               && toggleRect(option.rect).adjusted(-5, -5, 5, 5).contains(
                   static_cast<QMouseEvent *>(event)->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && onControl()) {
            m_pressed = index;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressed.isValid()) {
            // Counts only when released on the control it began on.
            const bool hit = m_pressed == index && onControl();
            m_pressed = QPersistentModelIndex();
            if (hit)
                emit toggled(index);
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && canToggle(index)) {
            emit toggled(index);
            return true;
        }
        break;
    default:
        break;
    }
    return RowDelegate::editorEvent(event, model, option, index);
}
