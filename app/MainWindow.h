#pragma once

#include "State/AppState.h"
#include "Views/MainView.h"

#include <QMainWindow>
#include <QPointer>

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

    // The application quits once a backup run has ended: the window says so and takes no more
    // input meanwhile.
    void showStoppingBeforeQuit();

signals:
    void newWindowRequested();
    void settingsRequested();
    // Sorvane > Quit Sorvane, or the last window closed while a backup ran.
    void quitRequested();

protected:
    // Closing the last window is quitting. While a backup runs (or its end is being recorded),
    // the window stays and asks to quit instead: the run is cancelled, recorded, and then every
    // window closes.
    void closeEvent(QCloseEvent *event) override;

private:
    bool anotherWindowShown() const;
    void updateContent();
    void updateTitle();

    AppState &m_state;
    QStackedWidget *m_stack;
    QPointer<QWidget> m_onboarding;
    QPointer<MainView> m_mainView;
    bool m_stopping = false;
};
