#pragma once

#include "State/AppState.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The detail area of the main window, and the ONE place that knows which view shows which
// screen. A screen's view is built anew each time its screen becomes the selected one, so its
// local state and view model start from their initial values on every visit.
class DetailView : public QWidget
{
    Q_OBJECT

public:
    DetailView(AppState &state, QWidget *parent = nullptr);

    // Shows the screen (or the welcome placeholder when there is none); rebuilding only when
    // the screen differs from the one shown.
    void showScreen(std::optional<AppState::Screen> screen);
    std::optional<AppState::Screen> screen() const { return m_screen; }
    QWidget *currentView() const { return m_view; }

    // The view of one screen with its initial values. The screen is also kept on the view as
    // the "screen" property (its title).
    static QWidget *createScreenView(AppState::Screen screen, AppState &state, QWidget *parent = nullptr);
    // The main window's content until the onboarding is completed.
    static QWidget *createOnboardingView(AppState &state, QWidget *parent = nullptr);
    // What the protected-items screen lists as never backed up: (title, explanation) pairs,
    // in order.
    static QList<QPair<QString, QString>> notBackedUpItems();
    // The placeholder shown while no screen is selected.
    static QWidget *createWelcomeView(QWidget *parent = nullptr);

signals:
    void screenShown(std::optional<AppState::Screen> screen);

private:
    AppState &m_state;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
    std::optional<AppState::Screen> m_screen;
    bool m_hasShown = false;
};

// A clearly temporary stand-in for a screen whose view is not built yet.
class ScreenPlaceholderView : public QWidget
{
    Q_OBJECT

public:
    ScreenPlaceholderView(AppState::Screen screen, QWidget *parent = nullptr);
    AppState::Screen screen() const { return m_screen; }

private:
    AppState::Screen m_screen;
};
