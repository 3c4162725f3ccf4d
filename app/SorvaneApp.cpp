#include "SorvaneApp.h"

#include "Platform/Theme.h"
#include "Views/DetailView.h"
#include "Views/MainView.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

MainWindow::MainWindow(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);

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
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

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

    // The content keeps its own minimum: a menu bar inside the window comes on top of it.
    const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    setMinimumSize(MainView::kMinimumWidth, MainView::kMinimumHeight + menuHeight);
    resize(1180, 780 + menuHeight);

    connect(&m_state, &AppState::isOnboardingCompletedChanged, this, &MainWindow::updateContent);
    connect(&m_state, &AppState::selectedScreenChanged, this, &MainWindow::updateTitle);
    updateContent();
}

void MainWindow::updateContent()
{
    const bool main = m_state.isOnboardingCompleted();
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
    if (m_mainView && screen)
        setWindowTitle(AppState::title(*screen));
    else
        setWindowTitle(tr("Sorvane"));
}

SettingsWindow::SettingsWindow(AppState &state, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppState::title(AppState::Screen::settings));
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DetailView::createScreenView(AppState::Screen::settings, state, this));
}

SorvaneApp::SorvaneApp(QObject *parent) : QObject(parent), m_state(new AppState(this))
{
}

SorvaneApp::~SorvaneApp()
{
    for (const auto &w : m_windows)
        delete w.data();
    delete m_settings.data();
}

namespace {
// Moves a top-left point back so that a window of the given size stays on the available area
// where it fits; a window larger than the area keeps to its top-left corner.
QPoint keptInside(QPoint topLeft, const QSize &size, const QRect &available)
{
    topLeft.setX(qMax(available.left(), qMin(topLeft.x(), available.right() + 1 - size.width())));
    topLeft.setY(qMax(available.top(), qMin(topLeft.y(), available.bottom() + 1 - size.height())));
    return topLeft;
}

QRect availableAround(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}

QPoint SorvaneApp::cascadedPosition(const QRect &reference, const QSize &size, const QRect &available)
{
    return keptInside(reference.topLeft() + QPoint(kCascadeOffset, kCascadeOffset), size, available);
}

QPoint SorvaneApp::centredPosition(const QRect &reference, const QSize &size, const QRect &available)
{
    const QPoint topLeft(reference.x() + (reference.width() - size.width()) / 2,
                         reference.y() + (reference.height() - size.height()) / 2);
    return keptInside(topLeft, size, available);
}

MainWindow *SorvaneApp::openMainWindow(QWidget *from)
{
    auto *window = new MainWindow(*m_state);
    connect(window, &MainWindow::newWindowRequested, this, [this, window] { openMainWindow(window); });
    connect(window, &MainWindow::settingsRequested, this, [this, window] { showSettings(window); });
    // Placed by the program, not left where the window system would put it (often the top-left
    // corner): the first window in the middle of the screen, each further one a step below and
    // to the right of the window it was asked from.
    const QRect available = availableAround(from);
    if (from)
        window->move(cascadedPosition(from->frameGeometry(), window->size(), available));
    else if (available.isValid())
        window->move(centredPosition(available, window->size(), available));
    m_windows.append(window);
    window->show();
    return window;
}

SettingsWindow *SorvaneApp::showSettings(QWidget *over)
{
    if (!m_settings) {
        m_settings = new SettingsWindow(*m_state);
        if (!over)
            over = qobject_cast<MainWindow *>(QApplication::activeWindow());
        if (!over && !mainWindows().isEmpty())
            over = mainWindows().constLast();
        const QRect available = availableAround(over);
        if (over)
            m_settings->move(centredPosition(over->frameGeometry(), m_settings->size(), available));
        else if (available.isValid())
            m_settings->move(centredPosition(available, m_settings->size(), available));
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
    return m_settings;
}

QList<MainWindow *> SorvaneApp::mainWindows() const
{
    QList<MainWindow *> out;
    for (const auto &w : m_windows)
        if (w)
            out.append(w);
    return out;
}
