#pragma once

#include "State/Navigator.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

class AppState;
class QWidget;

// Every screen of the main window's detail column, in ONE table: its title (the raw value), its
// symbol, its place in the sidebar and how its view is built. The sidebar, the detail column,
// the window titles and the settings window all read it; adding a screen means adding its case
// here and its row to the table in ScreenCatalogue.cpp, nothing else.
namespace ScreenCatalogue {

using Screen = ::Screen;

// The screens in declaration order.
QList<Screen> allScreens();
QString title(Screen screen); // the raw value, e.g. "Smart Organizer"
QString icon(Screen screen);  // system symbol name
// The screen whose title equals the text exactly (case and whole text), else none.
std::optional<Screen> fromRawValue(QStringView text);

// The sidebar's sections in order: the header (empty for the section without one) and its
// screens. A screen opened only by the program (the preflight check, the backup progress) is in
// none.
struct Section
{
    QString header;
    QList<Screen> screens;
};
QList<Section> sidebarSections();

// The view of one screen with its initial values, built anew on every call. The screen is also
// kept on the view as the "screen" property (its title).
QWidget *createView(Screen screen, AppState &state, QWidget *parent = nullptr);

// What the protected-items screen lists as never backed up: (title, explanation) pairs, in order.
QList<QPair<QString, QString>> notBackedUpItems();

}
