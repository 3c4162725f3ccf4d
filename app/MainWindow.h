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
