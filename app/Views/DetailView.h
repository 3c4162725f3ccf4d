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

    // How the keyboard follows a change of screen: it stays where it is when the user chose the
    // screen where the keyboard is (the sidebar); it lands on the new screen's main control when
    // the program opened it (KeyboardLanding).
    enum class Keys { stay, land };

    // Shows the screen (or the welcome placeholder when there is none); rebuilding only when
    // the screen differs from the one shown.
    void showScreen(std::optional<Screen> screen, Keys keys = Keys::stay);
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
