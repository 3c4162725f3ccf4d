#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "TerminalUI.h"

#include "Models/Models.h"
#include "Models/RecommendedFolderCatalogue.h"
#include "Services/BackupConfigStore.h"
#include "Platform/PathText.h"

namespace {

void pauseForEnter()
{
    CliIO::write(QStringLiteral("\nPress Enter to continue..."));
    CliIO::readLine();
}

// Asks for a folder and hands it to the config command; a leading "~" is expanded because no
// shell has done it for text typed at our own prompt.
void promptForFolder(const QString &prompt, const QString &option)
{
    if (const auto answer = CliIO::promptForText(prompt))
        SorvaneCLI::configureDestination({option, CliText::expandTilde(*answer)});
}

}

void SorvaneCLI::runConfigurationMenu()
{
    const QStringList options = {
        QStringLiteral("Set backup destination"),
        QStringLiteral("Manage recommended folders (Interactive)"),
        QStringLiteral("Add a custom folder"),
        QStringLiteral("Remove a custom folder"),
        QStringLiteral("Back to main menu"),
    };
    QStringList checklistNames;
    for (const RecommendedFolderCatalogue::Entry &entry : RecommendedFolderCatalogue::entries())
        if (!entry.isPackage)
            checklistNames.append(entry.name);

    for (;;) {
        const auto choice = TerminalUI::runSingleSelectionMenu(QStringLiteral("Configuration Menu"), options);
        if (!choice || *choice == 4)
            return;
        switch (*choice) {
        case 0:
            promptForFolder(QStringLiteral("Enter absolute path for new destination: "), QStringLiteral("--dest"));
            break;
        case 1: {
            const AppConfiguration config = BackupConfigStore::shared().load();
            QList<bool> before;
            for (const QString &name : checklistNames)
                before.append(config.enabledRecommendedFolders.contains(name));
            CliIO::print(QStringLiteral("\nLaunching interactive checklist..."));
            const QList<bool> after =
                TerminalUI::runChecklistMenu(QStringLiteral("Recommended Folders"), checklistNames, before);
            for (qsizetype i = 0; i < checklistNames.size(); ++i) {
                if (before.at(i) && !after.at(i))
                    configureDestination({QStringLiteral("--disable"), checklistNames.at(i)});
                else if (!before.at(i) && after.at(i))
                    configureDestination({QStringLiteral("--enable"), checklistNames.at(i)});
            }
            continue; // straight back to the menu, no pause
        }
        case 2:
            promptForFolder(QStringLiteral("Enter absolute path for custom folder: "), QStringLiteral("--add-source"));
            break;
        case 3: {
            const AppConfiguration config = BackupConfigStore::shared().load();
            if (config.customSources.isEmpty()) {
                CliIO::print(QStringLiteral("No custom folders to remove."));
                break;
            }
            QStringList paths;
            for (const BackupSource &source : config.customSources)
                paths.append(Platform::localPath(source.url));
            const auto picked = TerminalUI::runSingleSelectionMenu(QStringLiteral("Remove Custom Folder"),
                                                                   paths + QStringList{QStringLiteral("Cancel")});
            if (picked && *picked < paths.size())
                configureDestination({QStringLiteral("--remove-source"), paths.at(*picked)});
            break;
        }
        }
        pauseForEnter();
    }
}
