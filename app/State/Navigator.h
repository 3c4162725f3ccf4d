#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// How one screen opens another, with or without handing it a folder (the storage browser hands
// a folder to the organiser). One per application, owned by AppState; screens reach it as
// AppState::navigator(). It is the only way to change screen: it alone holds the selected
// screen, which AppState publishes as its own.
//
// A hand-over selects the screen first and then announces the folder. The detail column builds
// the selected screen's view while the selection changes, so the screen is there and listening
// when folderHandedOver() arrives; a screen listens only while it is shown and takes only what
// is meant for it.
class Navigator : public QObject
{
    Q_OBJECT

public:
    // Every screen of the main window's detail column. What each one is called, shows and builds
    // is the ScreenCatalogue's; which one is open is AppState's to publish and this class's alone
    // to change.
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

    explicit Navigator(QObject *parent = nullptr);

    // The screen the detail column shows; none for its welcome. The dashboard at first.
    std::optional<Screen> selected() const { return m_selected; }

    // Selects the screen.
    void open(Screen screen);
    // Selects no screen: the detail column shows its welcome.
    void clear();

    // Selects the screen and hands it the folder. Only a real local folder is handed over (see
    // handableFolder()); anything else is refused: false, and neither the screen nor anything
    // else changes.
    bool openWithFolder(Screen screen, const QUrl &folder);

    // The folder's absolute, cleaned path when it may be handed to another screen: a local
    // folder that exists and is not itself a symbolic link. A link is refused even when it leads
    // to a folder: the receiving screen would work on the place the link leads to (anywhere,
    // outside the folder the user was browsing), not on the one shown. Folders above it may be
    // links (the home folder itself may live behind one); what lies below it is the receiving
    // screen's to walk without following links. A file, a missing path, a relative path or a
    // URL that is not a local file gives nothing.
    static std::optional<QString> handableFolder(const QUrl &folder);

signals:
    void selectedChanged();
    // A folder handed to `screen`, announced once that screen is the selected one.
    void folderHandedOver(Screen screen, const QUrl &folder);

private:
    void select(std::optional<Screen> screen);

    std::optional<Screen> m_selected = Screen::dashboard;
};

// Screens are named without their class everywhere.
using Screen = Navigator::Screen;

Q_DECLARE_METATYPE(std::optional<Screen>)
