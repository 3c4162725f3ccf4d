/*
 * Turns keys and context-menu requests on a list into presses of the buttons a RowDelegate paints
 * on its rows. The filter finds the row and asks the delegate for that row's buttons. It then
 * either presses the delete button directly or builds a menu through openMenu, whose actions press
 * a button by a queued call. A new menu closes any menu still open from before.
 */
#include "Components/RowActionKeys.h"

#include "Components/RowDelegate.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

RowActionKeys::RowActionKeys(QAbstractItemView *list, RowDelegate *delegate, const QString &deleteButton)
    : QObject(list)
    , m_list(list)
    , m_delegate(delegate)
    , m_deleteButton(deleteButton)
{
    list->installEventFilter(this);
    // Context-menu requests may reach the viewport as well as the list, so both are watched; keys
    // are handled only from the list.
    list->viewport()->installEventFilter(this);
}

bool RowActionKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_list) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_list->currentIndex();
        const bool menuKey = key->key() == Qt::Key_Menu
                             || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (menuKey && current.isValid()) {
            const QRect row = m_list->visualRect(current);
            // The menu opens a third of the way across the row, on its bottom edge: a row at x 0
            // and 300 wide places it at x 100 before mapping to the screen.
            openMenu(current, m_list->viewport()->mapToGlobal(QPoint(row.left() + row.width() / 3, row.bottom())));
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && current.isValid()) {
            // Delete is consumed whenever the current row has the named button, even a greyed one;
            // a row without that button lets the key go on to the list.
            for (const RowDelegate::Button &button : m_delegate->buttons(m_list->visualRect(current), current))
                if (button.name == m_deleteButton) {
                    if (m_delegate->isButtonEnabled(button.name))
                        m_delegate->press(current, button.name);
                    return true;
                }
        }
    } else if (event->type() == QEvent::ContextMenu && (watched == m_list || watched == m_list->viewport())) {
        auto *request = static_cast<QContextMenuEvent *>(event);
        // A mouse request makes the row under the pointer current and opens its menu; a keyboard
        // request opens the current row's menu. Either way the event is consumed, even over empty
        // space.
        if (request->reason() == QContextMenuEvent::Mouse) {
            const QModelIndex under = m_list->indexAt(m_list->viewport()->mapFromGlobal(request->globalPos()));
            if (under.isValid()) {
                m_list->setCurrentIndex(under);
                openMenu(under, request->globalPos());
            }
        } else if (m_list->currentIndex().isValid()) {
            const QRect row = m_list->visualRect(m_list->currentIndex());
            openMenu(m_list->currentIndex(),
                     m_list->viewport()->mapToGlobal(QPoint(row.left() + row.width() / 3, row.bottom())));
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void RowActionKeys::openMenu(const QPersistentModelIndex &index, const QPoint &globalPosition)
{
    // The buttons come from the row's present rectangle, as when painting; a row with none opens
    // no menu and leaves any open one in place.
    const QList<RowDelegate::Button> buttons = m_delegate->buttons(m_list->visualRect(index), index);
    if (buttons.isEmpty())
        return;
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(m_list);
    menu->setObjectName(QStringLiteral("rowActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const RowDelegate::Button &button : buttons) {
        // A symbol-only button has no text of its own, so its tool tip becomes the menu entry's
        // text.
        const QString text = button.text.isEmpty() ? button.toolTip : button.text;
        QAction *action = menu->addAction(text);
        action->setObjectName(button.name);
        action->setEnabled(m_delegate->isButtonEnabled(button.name));
        if (!button.symbol.isEmpty())
            action->setIcon(AppPlatform::Symbols::icon(button.symbol, Theme::color(Theme::Color::label)));
        if (button.name == m_deleteButton) {
            action->setShortcut(QKeySequence(Qt::Key_Delete));
            action->setShortcutVisibleInContextMenu(true);
        }
        // Pressed once the menu has closed, on the row it was opened for: a question the button
        // asks then belongs to the window, not to the menu.
        connect(action, &QAction::triggered, this, [this, index, name = button.name] {
            // The persistent index is checked when the action fires and again when the queued call
            // runs, because the row may be removed in between.
            if (index.isValid())
                QMetaObject::invokeMethod(
                    this,
                    [this, index, name] {
                        if (index.isValid())
                            m_delegate->press(index, name);
                    },
                    Qt::QueuedConnection);
        });
    }
    m_menu = menu;
    menu->popup(globalPosition);
}
