/*
 * Runs the configuration submenu of the interactive tool. A loop shows the rows of
 * kConfigurationMenu through TerminalUI, and each row's function turns the user's answer into
 * arguments for SorvaneCLI::configureDestination, which saves the change and prints the outcome.
 * The row's Then value decides whether the menu waits for Enter or appears again at once. Choosing
 * no row, or the row without a function, leaves the loop.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "MenuRow.h"
#include "TerminalUI.h"

#include "Models/Models.h"
#include "Models/RecommendedFolderCatalogue.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupConfigStore.h"

namespace {

void pauseForEnter()
{
    CliIO::write(QStringLiteral("\nPress Enter to continue..."));
    CliIO::readLine();
}

// What the menu does once a row has done its part: wait for Enter so that its words can be
// read, or show the menu again at once.
enum class Then { pause, showMenu };

// Asks for a folder and hands it to the config command; a leading "~" is expanded because no
// shell has done it for text typed at our own prompt.
Then promptForFolder(const char *prompt, const QString &option)
{
    // When promptForText gives no answer, nothing is configured, and the menu still pauses.
    if (const auto answer = CliIO::promptForText(QString::fromUtf8(prompt)))
        SorvaneCLI::configureDestination({.arguments = {option, CliText::expandTilde(*answer)}});
    return Then::pause;
}

Then editRecommendedFolders()
{
    QStringList names;
    // Only catalogue entries that are not packages are offered in the checklist.
    for (const RecommendedFolderCatalogue::Entry &entry : RecommendedFolderCatalogue::entries())
        if (!entry.isPackage)
            names.append(entry.name);
    const AppConfiguration config = BackupConfigStore::shared().load();
    QList<bool> before;
    for (const QString &name : names)
        before.append(config.enabledRecommendedFolders.contains(name));
    CliIO::print(QStringLiteral("\nLaunching interactive checklist..."));
    const QList<bool> after = TerminalUI::runChecklistMenu(QStringLiteral("Recommended Folders"), names, before);
    // Only rows whose flag changed lead to a call: one --enable or --disable call per row, and so
    // one save each. The after list must hold one flag for each name.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (before.at(i) && !after.at(i))
            SorvaneCLI::configureDestination({.arguments = {QStringLiteral("--disable"), names.at(i)}});
        else if (!before.at(i) && after.at(i))
            SorvaneCLI::configureDestination({.arguments = {QStringLiteral("--enable"), names.at(i)}});
    }
    // No pause follows, so the menu appears straight after any messages those calls printed.
    return Then::showMenu;
}

Then removeCustomFolder()
{
    const AppConfiguration config = BackupConfigStore::shared().load();
    if (config.customSources.isEmpty()) {
        CliIO::print(QStringLiteral("No custom folders to remove."));
        return Then::pause;
    }
    QStringList paths;
    for (const BackupSource &source : config.customSources)
        paths.append(Platform::localPath(source.url));
    // Cancel is added as the last row, so its index equals paths.size(); that index and a missing
    // choice both leave the configuration unchanged.
    const auto picked = TerminalUI::runSingleSelectionMenu(QStringLiteral("Remove Custom Folder"),
                                                           paths + QStringList{QStringLiteral("Cancel")});
    if (picked && *picked < paths.size())
        SorvaneCLI::configureDestination({.arguments = {QStringLiteral("--remove-source"), paths.at(*picked)}});
    return Then::pause;
}

using ConfigurationAction = Then (*)();

// The last row has no function; runConfigurationMenu treats that as the way back to the main menu.
const MenuRow<ConfigurationAction> kConfigurationMenu[] = {
    {"Set backup destination",
     [] { return promptForFolder("Enter absolute path for new destination: ", QStringLiteral("--dest")); }},
    {"Manage recommended folders (Interactive)", &editRecommendedFolders},
    {"Add a custom folder",
     [] { return promptForFolder("Enter absolute path for custom folder: ", QStringLiteral("--add-source")); }},
    {"Remove a custom folder", &removeCustomFolder},
    {"Back to main menu"},
};

}

void SorvaneCLI::runConfigurationMenu()
{
    const QStringList texts = menuTexts(kConfigurationMenu);
    for (;;) {
        const auto choice = TerminalUI::runSingleSelectionMenu(QStringLiteral("Configuration Menu"), texts);
        // A missing choice and a row without a function both give a null action, and both end the
        // submenu.
        const ConfigurationAction run = choice ? kConfigurationMenu[*choice].run : nullptr;
        if (!run)
            return;
        if (run() == Then::pause)
            pauseForEnter();
    }
}
