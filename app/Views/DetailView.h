#pragma once

#include "State/AppState.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The detail area of the main window. It shows the view that the screen catalogue builds for
// the selected screen; a screen's view is built anew each time its screen becomes the selected
// one, so its local state and view model start from their initial values on every visit.
class DetailView : public QWidget
{
    Q_OBJECT

public:
    DetailView(AppState &state, QWidget *parent = nullptr);

    // Shows the screen (or the welcome placeholder when there is none); rebuilding only when
    // the screen differs from the one shown.
    void showScreen(std::optional<Screen> screen);
    std::optional<Screen> screen() const { return m_screen; }
    QWidget *currentView() const { return m_view; }

    // The main window's content until the onboarding is completed.
    static QWidget *createOnboardingView(AppState &state, QWidget *parent = nullptr);
    // The placeholder shown while no screen is selected.
    static QWidget *createWelcomeView(QWidget *parent = nullptr);

private:
    AppState &m_state;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
    std::optional<Screen> m_screen;
    bool m_hasShown = false;
};
