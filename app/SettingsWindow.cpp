#include "SettingsWindow.h"

#include "State/AppState.h"
#include "Views/DetailView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppState &state, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppState::title(AppState::Screen::settings));
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DetailView::createScreenView(AppState::Screen::settings, state, this));
}
