#pragma once

#include "MainWindow.h"
#include "SettingsWindow.h"
#include "State/AppState.h"

#include <QList>
#include <QObject>
#include <QPointer>

// The application: owns the one AppState of the process and opens its windows.
class SorvaneApp : public QObject
{
    Q_OBJECT

public:
    explicit SorvaneApp(QObject *parent = nullptr);
    ~SorvaneApp() override;

    // Names the application and sets its icon theme, palette and window icon: what the process
    // does between making its QApplication and opening the first window.
    static void prepareApplication();

    AppState &state() { return *m_state; }
    // Opens a main window: over `from`, a step down and to the right, or in the middle of the
    // screen when there is none.
    MainWindow *openMainWindow(QWidget *from = nullptr);
    // Shows the settings window, opened centred over `over` (else the active main window).
    SettingsWindow *showSettings(QWidget *over = nullptr);
    QList<MainWindow *> mainWindows() const;

    // Quits: Sorvane > Quit Sorvane, and closing the last window. A backup that runs is
    // cancelled first, and the application quits only once the run has ended and been recorded
    // (its report, config.json, the activity log), exactly as after "Cancel Backup"; the main
    // windows stay meanwhile and say so. Nothing of a run is lost to quitting. The windows then
    // stay until what is still to be written (settings, log entries) has been, within a bound.
    void quit();
    // Quitting waits for a run to end.
    bool isQuitting() const { return m_quitting; }

private:
    void quitNow();

    AppState *m_state;
    bool m_quitting = false;
    bool m_leaving = false; // waiting for the last writes
    bool m_left = false;
    QList<QPointer<MainWindow>> m_windows;
    QPointer<SettingsWindow> m_settings;
};
