#pragma once

#include "State/AppState.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include "Views/MainView.h"
class QStackedWidget;

// One main window: the onboarding until it is completed in this run, then the main view.
// Every main window shows the one shared state.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(AppState &state, QWidget *parent = nullptr);

    // The main view, or nullptr while the onboarding is shown.
    MainView *mainView() const { return m_mainView; }
    QWidget *onboardingView() const { return m_onboarding; }

signals:
    void newWindowRequested();
    void settingsRequested();

private:
    void updateContent();
    void updateTitle();

    AppState &m_state;
    QStackedWidget *m_stack;
    QPointer<QWidget> m_onboarding;
    QPointer<MainView> m_mainView;
};

// The settings window: the settings screen in a fixed frame of 450 by 300.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(AppState &state, QWidget *parent = nullptr);
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 300;
};

// The application: owns the one AppState of the process and opens its windows.
class SorvaneApp : public QObject
{
    Q_OBJECT

public:
    explicit SorvaneApp(QObject *parent = nullptr);
    ~SorvaneApp() override;

    AppState &state() { return *m_state; }
    // Opens a main window: over `from`, a step down and to the right, or in the middle of the
    // screen when there is none.
    MainWindow *openMainWindow(QWidget *from = nullptr);
    // Shows the settings window, opened centred over `over` (else the active main window).
    SettingsWindow *showSettings(QWidget *over = nullptr);
    QList<MainWindow *> mainWindows() const;

    // Where a window of the given size goes: a step down and to the right of the reference, or
    // centred over it; either way pulled back onto the available area as far as it fits.
    static QPoint cascadedPosition(const QRect &reference, const QSize &size, const QRect &available);
    static QPoint centredPosition(const QRect &reference, const QSize &size, const QRect &available);
    static constexpr int kCascadeOffset = 28;

private:
    AppState *m_state;
    QList<QPointer<MainWindow>> m_windows;
    QPointer<SettingsWindow> m_settings;
};
