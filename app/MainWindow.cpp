/*
 * Hosts one application window: a WindowScroll around a stack that shows the onboarding view until
 * AppState reports onboarding completed, then the main view. The menus only emit requests
 * (settings, quit, new window) or act on the main view, leaving the work to whoever listens. The
 * window's smallest size is the main view's designed minimum plus any in-window menu bar, cut down
 * to the screen it is on, and it is refitted whenever it moves to another screen. The title
 * follows the selected screen. Closing while a run is in progress, with no other window shown,
 * becomes a quit request.
 */
#include "MainWindow.h"

#include "Components/ReturnPressesButton.h"
#include "Components/WindowPlacement.h"
#include "Components/WindowScroll.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"
#include "Views/ScreenCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

#include <algorithm>

MainWindow::MainWindow(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ReturnPressesButton::install();
    // The content keeps the smallest size it was drawn for. Where the screen is smaller still,
    // the window scrolls it rather than leave its foot (a screen's buttons) below the screen's
    // edge; where it has room, nothing shows of the scrolling.
    auto *fit = new WindowScroll(this);
    fit->setObjectName(QStringLiteral("windowScroll"));
    m_stack = new QStackedWidget;
    // The content's designed smallest size: a window smaller than this scrolls the stack rather
    // than shrinking it.
    m_stack->setMinimumSize(MainView::kMinimumWidth, MainView::kMinimumHeight);
    fit->setWidget(m_stack);
    setCentralWidget(fit);

    auto *appMenu = menuBar()->addMenu(tr("Sorvane"));
    QAction *settings = appMenu->addAction(tr("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(tr("Quit Sorvane"));
    // Spelled out: some platform themes give the standard Quit key no binding at all.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);

    auto *fileMenu = menuBar()->addMenu(tr("File"));
    QAction *newWindow = fileMenu->addAction(tr("New Window"));
    newWindow->setShortcut(QKeySequence::New);
    connect(newWindow, &QAction::triggered, this, &MainWindow::newWindowRequested);
    QAction *close = fileMenu->addAction(tr("Close Window"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);

    auto *viewMenu = menuBar()->addMenu(tr("View"));
    QAction *toggleSidebar = viewMenu->addAction(tr("Toggle Sidebar"));
    toggleSidebar->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    connect(toggleSidebar, &QAction::triggered, this, [this] {
        if (m_mainView)
            m_mainView->setSidebarVisible(!m_mainView->isSidebarVisible());
    });

    setMinimumSize(designedMinimum());
    // The menu height is added because an in-window menu bar sits above the content and takes its
    // room.
    resize(kFirstContentSize + QSize(0, menuHeight()));

    connect(&m_state, &AppState::isOnboardingCompletedChanged, this, &MainWindow::updateContent);
    connect(&m_state, &AppState::selectedScreenChanged, this, &MainWindow::updateTitle);
    updateContent();
}

int MainWindow::menuHeight() const
{
    // A menu bar inside the window comes on top of the content's own size.
    return menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
}

QSize MainWindow::designedMinimum() const
{
    return {MainView::kMinimumWidth, MainView::kMinimumHeight + menuHeight()};
}

void MainWindow::fitTo(const QRect &available)
{
    // Example: a designed minimum of 900×640 on an area of 1280×600 leaves room of 1264×552 after
    // kFrameRoom, so the minimum becomes 900×552.
    setMinimumSize(WindowPlacement::fittedSize(designedMinimum(), available));
    // Only a hidden window is resized here, so a window already shown keeps the size it has.
    if (!isVisible())
        resize(WindowPlacement::fittedSize(size(), available).expandedTo(minimumSize()));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Taken to another screen, the window fits that one: a smallest size kept from a larger
    // screen would not let it be made small enough to see whole.
    if (!m_followsScreen && windowHandle()) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *screen) {
            if (screen)
                fitTo(screen->availableGeometry());
        });
    }
}

void MainWindow::updateContent()
{
    const bool main = m_state.isOnboardingCompleted();
    // Each view is built only once. The onboarding view is taken out of the stack and deleted once
    // control is back in the event loop, not at once.
    if (main && !m_mainView) {
        m_mainView = new MainView(m_state, m_stack);
        m_stack->addWidget(m_mainView);
        m_stack->setCurrentWidget(m_mainView);
        if (m_onboarding) {
            m_stack->removeWidget(m_onboarding);
            m_onboarding->deleteLater();
        }
    } else if (!main && !m_onboarding) {
        m_onboarding = DetailView::createOnboardingView(m_state, m_stack);
        m_stack->addWidget(m_onboarding);
        m_stack->setCurrentWidget(m_onboarding);
    }
    updateTitle();
}

void MainWindow::updateTitle()
{
    const auto screen = m_state.selectedScreen();
    // The stopping message takes precedence over the selected screen's title until the window
    // goes.
    if (m_stopping)
        setWindowTitle(tr("Stopping the backup before quitting…"));
    else if (m_mainView && screen)
        setWindowTitle(ScreenCatalogue::title(*screen));
    else
        setWindowTitle(tr("Sorvane"));
}

void MainWindow::showStoppingBeforeQuit()
{
    m_stopping = true;
    updateTitle();
    // With the content and the menus disabled, nothing new can be started while the backup stops.
    m_stack->setEnabled(false);
    menuBar()->setEnabled(false);
}

bool MainWindow::anotherWindowShown() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [this](const QWidget *w) {
        // Only visible ordinary windows and dialogs count, so a tooltip or popup does not let this
        // window close.
        return w != this && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The last window does not close during a run. The close is refused and turned into a quit
    // request, so that quitting can handle the run first.
    if (m_state.isRunInProgress() && !anotherWindowShown()) {
        event->ignore();
        emit quitRequested();
        return;
    }
    QMainWindow::closeEvent(event);
}
