#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The single observable state of the windowed application. One instance lives for the whole
// process; every window and screen works on it. Each published field has its own NOTIFY signal
// and every change also emits changed(), the "something changed" notice views redraw on.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<AppState::Screen> selectedScreen READ selectedScreen WRITE setSelectedScreen NOTIFY selectedScreenChanged)
    Q_PROPERTY(bool isOnboardingCompleted READ isOnboardingCompleted WRITE setOnboardingCompleted NOTIFY isOnboardingCompletedChanged)

public:
    // The screens of the main window's detail column; each has its title (the raw value) and
    // a symbol.
    enum class Screen {
        dashboard,
        protectedItems,
        preflight,
        backupProgress,
        appManager,
        junkCleaner,
        storageBrowser,
        organizer,
        scanResults,
        activityLog,
        backupReport,
        restoreBrowser,
        recovery,
        settings,
    };
    Q_ENUM(Screen)

    static QList<Screen> allScreens();
    static QString title(Screen screen);        // the raw value, e.g. "Smart Organizer"
    static QString rawValue(Screen screen) { return title(screen); }
    static QString icon(Screen screen);         // system symbol name
    static QString id(Screen screen) { return title(screen); }
    // The screen whose title equals the text exactly (case and whole text), else none.
    static std::optional<Screen> fromRawValue(QStringView text);

    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    std::optional<Screen> selectedScreen() const { return m_selectedScreen; }
    void setSelectedScreen(std::optional<Screen> screen);

    bool isOnboardingCompleted() const { return m_isOnboardingCompleted; }
    void setOnboardingCompleted(bool completed);

signals:
    void changed();
    void selectedScreenChanged();
    void isOnboardingCompletedChanged();

private:
    std::optional<Screen> m_selectedScreen = Screen::dashboard;
    bool m_isOnboardingCompleted = false;
};

Q_DECLARE_METATYPE(std::optional<AppState::Screen>)
