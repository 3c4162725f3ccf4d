#include "Components/ReturnPressesButton.h"

#include "Components/AppWideFilter.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class ReturnWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog *>(button->window()))
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The key is the button's: a shortcut of the screen's (Return for its main action)
            // does not take it first. It goes on, so that the key counts as the user's last input.
            event->accept();
            return false;
        }
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

}

namespace ReturnPressesButton {

void install()
{
    AppWideFilter::installed<ReturnWatch>();
}

}
