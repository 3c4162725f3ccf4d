#pragma once

#include <QCoreApplication>

class AppState;
class QWidget;

// The two folder choosers the screens share: folders to protect (the protected items screen,
// settings) and the destination (onboarding, settings, the dashboard). Both go through the
// dialog provider, so tests answer them; what is chosen is handed to AppState, which saves it.
class FolderPicker
{
    Q_DECLARE_TR_FUNCTIONS(FolderPicker)

public:
    // Lets the user choose folders to protect and adds each, in the chooser's order, unless it
    // is already backed up. A cancelled chooser changes nothing.
    static void pickCustomFolder(AppState &state, QWidget *parent = nullptr);
    // Lets the user choose the destination folder; a cancelled chooser keeps the one there is.
    static void pickDestination(AppState &state, QWidget *parent = nullptr);
};
