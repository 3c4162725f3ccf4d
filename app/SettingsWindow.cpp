/*
 * Builds the settings window: a top-level widget of fixed size holding the settings screen's view
 * from the screen catalogue, deleted when closed, and closed by Escape, Ctrl+W and the platform's
 * own Close keys.
 */
#include "SettingsWindow.h"

#include "Components/ReturnPressesButton.h"
#include "Views/ScreenCatalogue.h"

#include <QShortcut>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppState &state, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ReturnPressesButton::install();
    setWindowTitle(ScreenCatalogue::title(Screen::settings));
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScreenCatalogue::createView(Screen::settings, state, this));
    // Closed from the keys as a settings window is anywhere: every change is saved already.
    QList<QKeySequence> closing{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    // The platform's Close bindings are added only where they differ from the two above, so no key
    // sequence gets two shortcuts, which Qt would treat as ambiguous and not activate.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Close))
        if (!closing.contains(keys))
            closing << keys;
    for (const QKeySequence &keys : std::as_const(closing)) {
        auto *close = new QShortcut(keys, this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }
}
