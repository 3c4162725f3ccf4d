/*
 * Turns a command line into one command run. main looks up the first word after the program path
 * in a fixed table and checks the remaining words against that command's option rules. It then
 * calls the command's handler with what it read. The same table yields the usage text, so adding a
 * command is one entry.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "CommandOptions.h"

#include <algorithm>
#include <iterator>

namespace {

// One command: the names it answers to, its lines in the usage text (the first name is the one
// shown there), what it does, and the options it understands.
struct Command
{
    QStringList names;
    const char *usage;
    // A plain function pointer, so capture-free lambdas fit as well as the static handlers.
    int (*run)(const CommandLine &);
    // Checked by main before run is called; a problem means refuse and status 2.
    CommandOptions options;
};

// Shared between the option tables and main, which reads --json and --yes by these exact strings.
const QString kJson = QStringLiteral("--json");
const QString kYes = QStringLiteral("--yes");
const QString kDryRun = QStringLiteral("--dry-run");

// The title line and the command-list heading that begin the usage text.
const char *const kUsageHeading = "Sorvane CLI v1.0\n"
                                  "\n"
                                  "USAGE: sorvane [command] [options]\n"
                                  "\n"
                                  "COMMANDS:";

// Every command of the tool, in the order the usage text lists them.
const Command kCommands[] = {
    {{QStringLiteral("tui"), QStringLiteral("interactive")},
     "  (none) / tui      Launch interactive TUI menu",
     [](const CommandLine &) { return SorvaneCLI::runInteractive(); },
     {}},
    {{QStringLiteral("help"), QStringLiteral("--help"), QStringLiteral("-h")},
     "  help              Print this help message",
     [](const CommandLine &) {
         CliIO::print(SorvaneCLI::usageText());
         return int(SorvaneCLI::Success);
     },
     // Asking for help is never wrong, whatever else was typed.
     {.anyWords = true}},
    {{QStringLiteral("status")},
     "  status            View config and backup status  [--json]",
     &SorvaneCLI::printStatus,
     {.flags = {kJson}}},
    {{QStringLiteral("preflight")},
     "  preflight         Run preflight checks           [--json]",
     &SorvaneCLI::runPreflight,
     {.flags = {kJson}}},
    {{QStringLiteral("backup")},
     "  backup            Run backup                     [--yes] [--json]",
     &SorvaneCLI::runBackup,
     {.flags = {kYes, kJson}}},
    {{QStringLiteral("report")},
     "  report            View latest backup report      [--json]",
     &SorvaneCLI::printReport,
     {.flags = {kJson}}},
    {{QStringLiteral("config")},
     "  config            Manage settings\n"
     "                      --list\n"
     "                      --dest <path>\n"
     "                      --add-source <path>\n"
     "                      --remove-source <path>\n"
     "                      --enable <name>\n"
     "                      --disable <name>\n",
     &SorvaneCLI::configureDestination,
     // One destination at a time; folders are added, removed, enabled and disabled by as many
     // as are named.
     {.flags = {QStringLiteral("--list")},
      .eachValue = {QStringLiteral("--add-source"), QStringLiteral("--remove-source"), QStringLiteral("--enable"),
                    QStringLiteral("--disable")},
      .oneValue = {QStringLiteral("--dest")}}},
    {{QStringLiteral("apps")},
     "  apps              Analyse installed apps by usage\n"
     "                      --filter <category>   Filter: forgotten|occasional|seasonal|active|new\n"
     "                      --json                Machine-readable output\n",
     &SorvaneCLI::runApps,
     {.flags = {kJson}, .oneValue = {QStringLiteral("--filter")}}},
    {{QStringLiteral("clean")},
     "  clean             Scan and remove junk files\n"
     "                      --dry-run             Preview what would be cleaned (no changes)\n"
     "                      --yes                 Skip confirmation prompt\n"
     "                      --json                Machine-readable output\n",
     &SorvaneCLI::runClean,
     {.flags = {kDryRun, kYes, kJson}}},
    {{QStringLiteral("organise"), QStringLiteral("organize")},
     "  organise          Organise a folder by file type\n"
     "                      <path>                Folder to organise (default: ~/Desktop)\n"
     "                      --dry-run             Preview proposed moves (no changes)\n"
     "                      --yes                 Skip confirmation prompt\n"
     "                      --json                Machine-readable output",
     &SorvaneCLI::runOrganise,
     {.flags = {kDryRun, kYes, kJson}, .mostOperands = 1}},
};

// Searches in table order; the first command holding the name wins, and names are compared
// case-sensitively.
const Command *commandNamed(const QString &name)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command &command) { return command.names.contains(name); });
    // nullptr for an unknown name.
    return found == std::end(kCommands) ? nullptr : &*found;
}

}

QString SorvaneCLI::usageText()
{
    // The heading, then each command's usage, joined by line feeds; an entry that already ends in
    // a line feed, such as config's, is followed by a blank line.
    QStringList parts{QString::fromUtf8(kUsageHeading)};
    for (const Command &command : kCommands)
        parts << QString::fromUtf8(command.usage);
    return parts.join(u'\n');
}

int SorvaneCLI::refuse(const QString &problem)
{
    // The problem and a blank line come before the full usage text.
    CliIO::print(problem + u'\n');
    CliIO::print(usageText());
    return UnknownCommand;
}

int SorvaneCLI::main(const QStringList &arguments)
{
    // No command word means the interactive menu, the same as "tui".
    const QString name = arguments.size() < 2 ? QStringLiteral("tui") : arguments.at(1);
    const Command *command = commandNamed(name);
    if (!command)
        return refuse(QStringLiteral("Unknown command: ") + CliText::safe(name));
    // Only the words after the command name reach the option check and the handler; the program
    // path and the name are dropped.
    const QStringList words = arguments.mid(2);
    // The handler never runs when the command's options reject the words.
    if (const std::optional<QString> problem = command->options.problemIn(words))
        return refuse(*problem);
    // isJSON and autoYes are true when the exact word --json or --yes appears anywhere among the
    // words, in any order.
    return command->run({.arguments = words, .isJSON = words.contains(kJson), .autoYes = words.contains(kYes)});
}
