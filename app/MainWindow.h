#pragma once

#include "State/AppState.h"
#include "Views/MainView.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>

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

    // Makes the window fit the available area of its screen, frame included: its first size
    // where it has not been shown yet, and its smallest size. On a screen too small for the
    // smallest size the content keeps it and scrolls inside the window instead.
    void fitTo(const QRect &available);
    static constexpr QSize kFirstContentSize{1180, 780};

signals:
    void newWindowRequested();
    void settingsRequested();
    // Sorvane > Quit Sorvane, or the last window closed while a backup ran.
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing the last window is quitting. While a backup runs (or its end is being recorded),
    // the window stays and asks to quit instead: the run is cancelled, recorded, and then every
    // window closes.
    void closeEvent(QCloseEvent *event) override;

private:
    bool anotherWindowShown() const;
    void updateContent();
    void updateTitle();

    int menuHeight() const;
    // The smallest size the content was drawn for, with the menu bar where the window has one.
    QSize designedMinimum() const;

    AppState &m_state;
    QStackedWidget *m_stack;
    bool m_followsScreen = false;
    QPointer<QWidget> m_onboarding;
    QPointer<MainView> m_mainView;
    bool m_stopping = false;
};
