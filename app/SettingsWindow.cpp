#include "SettingsWindow.h"

#include "Views/ScreenCatalogue.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppState &state, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ScreenCatalogue::title(Screen::settings));
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScreenCatalogue::createView(Screen::settings, state, this));
}
