#include "SorvaneApp.h"

#include "Components/WindowPlacement.h"
#include "Platform/IconThemeLookup.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QScreen>
#include <QTimer>

SorvaneApp::SorvaneApp(QObject *parent) : QObject(parent), m_state(new AppState(this))
{
    // The application quits by quit() alone, so that a backup is never cut off by the last
    // window going, whichever window that is.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &SorvaneApp::quit);
    connect(m_state, &AppState::runRecorded, this, [this] {
        if (m_quitting)
            quitNow();
    });
}

void SorvaneApp::prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
    AppPlatform::IconThemeLookup::ensureIconTheme();
    Theme::applyToApplication();
    QApplication::setWindowIcon(
        AppPlatform::Symbols::icon(QStringLiteral("shield.fill"), Theme::color(Theme::Color::accent), 64));
}

SorvaneApp::~SorvaneApp()
{
    for (const auto &w : m_windows)
        delete w.data();
    delete m_settings.data();
}

namespace {
QRect availableAround(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}

MainWindow *SorvaneApp::openMainWindow(QWidget *from)
{
    auto *window = new MainWindow(*m_state);
    connect(window, &MainWindow::newWindowRequested, this, [this, window] { openMainWindow(window); });
    connect(window, &MainWindow::settingsRequested, this, [this, window] { showSettings(window); });
    connect(window, &MainWindow::quitRequested, this, &SorvaneApp::quit);
    if (m_quitting)
        window->showStoppingBeforeQuit();
    // Placed by the program, not left where the window system would put it (often the top-left
    // corner): the first window in the middle of the screen, each further one a step below and
    // to the right of the window it was asked from.
    const QRect available = availableAround(from);
    window->fitTo(available);
    // Placed with the room of its frame, which the window system adds around the content.
    const QSize framed = window->size() + WindowPlacement::kFrameRoom;
    if (from)
        window->move(WindowPlacement::cascadedPosition(from->frameGeometry(), framed, available));
    else if (available.isValid())
        window->move(WindowPlacement::centredPosition(available, framed, available));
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
        m_settings->setFixedSize(WindowPlacement::fittedSize(m_settings->size(), available));
        const QSize framed = m_settings->size() + WindowPlacement::kFrameRoom;
        if (over)
            m_settings->move(WindowPlacement::centredPosition(over->frameGeometry(), framed, available));
        else if (available.isValid())
            m_settings->move(WindowPlacement::centredPosition(available, framed, available));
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

void SorvaneApp::quit()
{
    if (!m_state->isRunInProgress()) {
        quitNow();
        return;
    }
    if (m_quitting)
        return;
    m_quitting = true;
    // Stopped the way "Cancel Backup" stops it; the end is recorded as usual, then runRecorded()
    // lets the application go.
    if (m_state->engine()->isRunning())
        m_state->engine()->cancel();
    for (MainWindow *window : mainWindows())
        window->showStoppingBeforeQuit();
}

void SorvaneApp::quitNow()
{
    if (m_leaving)
        return;
    m_leaving = true;
    // What is still to be written goes first, the windows drawing and answering meanwhile: a
    // window closed at once would look as if all were done. The wait is bounded; what is left
    // then is told as the state ends.
    const auto leave = [this] {
        if (m_left)
            return;
        m_left = true;
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };
    auto *written = new QFutureWatcher<void>(this);
    connect(written, &QFutureWatcher<void>::finished, this, leave);
    written->setFuture(m_state->lastWrites());
    QTimer::singleShot(AppState::kLastWritesBoundMs, this, leave);
}
