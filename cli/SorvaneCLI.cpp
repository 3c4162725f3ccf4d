#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

#include <algorithm>
#include <iterator>

namespace {

// One command: the names it answers to, its lines in the usage text (the first name is the one
// shown there), and what it does.
struct Command
{
    QStringList names;
    const char *usage;
    int (*run)(const CommandLine &);
};

const char *const kUsageHeading = "Sorvane CLI v1.0\n"
                                  "\n"
                                  "USAGE: sorvane [command] [options]\n"
                                  "\n"
                                  "COMMANDS:";

// Every command of the tool, in the order the usage text lists them.
const Command kCommands[] = {
    {{QStringLiteral("tui"), QStringLiteral("interactive")},
     "  (none) / tui      Launch interactive TUI menu",
     [](const CommandLine &) { return SorvaneCLI::runInteractive(); }},
    {{QStringLiteral("help"), QStringLiteral("--help"), QStringLiteral("-h")},
     "  help              Print this help message",
     [](const CommandLine &) {
         CliIO::print(SorvaneCLI::usageText());
         return int(SorvaneCLI::Success);
     }},
    {{QStringLiteral("status")},
     "  status            View config and backup status  [--json]",
     &SorvaneCLI::printStatus},
    {{QStringLiteral("preflight")},
     "  preflight         Run preflight checks           [--json]",
     &SorvaneCLI::runPreflight},
    {{QStringLiteral("backup")},
     "  backup            Run backup                     [--yes] [--json]",
     &SorvaneCLI::runBackup},
    {{QStringLiteral("report")},
     "  report            View latest backup report      [--json]",
     &SorvaneCLI::printReport},
    {{QStringLiteral("config")},
     "  config            Manage settings\n"
     "                      --list\n"
     "                      --dest <path>\n"
     "                      --add-source <path>\n"
     "                      --remove-source <path>\n"
     "                      --enable <name>\n"
     "                      --disable <name>\n",
     &SorvaneCLI::configureDestination},
    {{QStringLiteral("apps")},
     "  apps              Analyse installed apps by usage\n"
     "                      --filter <category>   Filter: forgotten|occasional|seasonal|active|new\n"
     "                      --json                Machine-readable output\n",
     &SorvaneCLI::runApps},
    {{QStringLiteral("clean")},
     "  clean             Scan and remove junk files\n"
     "                      --dry-run             Preview what would be cleaned (no changes)\n"
     "                      --yes                 Skip confirmation prompt\n"
     "                      --json                Machine-readable output\n",
     &SorvaneCLI::runClean},
    {{QStringLiteral("organise"), QStringLiteral("organize")},
     "  organise          Organise a folder by file type\n"
     "                      <path>                Folder to organise (default: ~/Desktop)\n"
     "                      --dry-run             Preview proposed moves (no changes)\n"
     "                      --yes                 Skip confirmation prompt\n"
     "                      --json                Machine-readable output",
     &SorvaneCLI::runOrganise},
};

const Command *commandNamed(const QString &name)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command &command) { return command.names.contains(name); });
    return found == std::end(kCommands) ? nullptr : &*found;
}

}

QString SorvaneCLI::usageText()
{
    QStringList parts{QString::fromUtf8(kUsageHeading)};
    for (const Command &command : kCommands)
        parts << QString::fromUtf8(command.usage);
    return parts.join(u'\n');
}

int SorvaneCLI::main(const QStringList &arguments)
{
    const QString name = arguments.size() < 2 ? QStringLiteral("tui") : arguments.at(1);
    const QStringList options = arguments.mid(1);
    const Command *command = commandNamed(name);
    if (!command) {
        CliIO::print(QStringLiteral("Unknown command: ") + CliText::safe(name) + u'\n');
        CliIO::print(usageText());
        return UnknownCommand;
    }
    return command->run({.arguments = arguments.mid(2),
                         .isJSON = options.contains(QStringLiteral("--json")),
                         .autoYes = options.contains(QStringLiteral("--yes"))});
}
