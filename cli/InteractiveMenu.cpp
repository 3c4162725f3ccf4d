#include "SorvaneCLI.h"

#include "CliIO.h"
#include "InterruptWatch.h"
#include "MenuRow.h"
#include "TerminalUI.h"

#include "Platform/System/SystemFolders.h"

#include <csignal>

namespace {

// A run stopped by a signal leaves the menu only when the tool itself was asked to end (a kill,
// a closed terminal): Ctrl-C stopped the run, not the session.
bool endsTheSession(int status)
{
    const int signalNumber = InterruptWatch::signalOfExitStatus(status);
    return signalNumber == SIGTERM || signalNumber == SIGHUP;
}

int organiseInHome(const QString &folderName)
{
    return SorvaneCLI::runOrganise({.arguments = {Platform::homeDirectory() + u'/' + folderName}, .fromMenu = true});
}

// What a row does, with the command's exit status.
using MainAction = int (*)();

const MenuRow<MainAction> kMainMenu[] = {
    {"Run backup now", [] { return SorvaneCLI::runBackup({.fromMenu = true}); }},
    {"Analyse apps", [] { return SorvaneCLI::runApps({}); }},
    {"Clean junk files", [] { return SorvaneCLI::runClean({.fromMenu = true}); }},
    {"Organise Desktop", [] { return organiseInHome(QStringLiteral("Desktop")); }},
    {"Organise Downloads", [] { return organiseInHome(QStringLiteral("Downloads")); }},
    {"View status", [] { return SorvaneCLI::printStatus({}); }},
    {"View latest report", [] { return SorvaneCLI::printReport({}); }},
    {"Configuration",
     [] {
         SorvaneCLI::runConfigurationMenu();
         return int(SorvaneCLI::Success);
     }},
    {"Exit"},
};

}

int SorvaneCLI::runInteractive()
{
    const QStringList texts = menuTexts(kMainMenu);
    for (;;) {
        const auto choice = TerminalUI::runSingleSelectionMenu(QStringLiteral("Sorvane"), texts);
        if (!choice) {
            CliIO::print(QStringLiteral("Exiting."));
            return Success;
        }
        const MainAction run = kMainMenu[*choice].run;
        if (!run) {
            CliIO::print(QStringLiteral("Goodbye!"));
            return Success;
        }
        // A command's own status is not the menu's: whatever it reported, the menu goes on,
        // unless a signal asked the tool itself to end.
        const int status = run();
        if (endsTheSession(status))
            return status;
        CliIO::write(QStringLiteral("\nPress Enter to return to menu..."));
        CliIO::readLine();
    }
}
