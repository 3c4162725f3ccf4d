#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

namespace {

const char *const kUsageLines[] = {
    "Sorvane CLI v1.0",
    "",
    "USAGE: sorvane [command] [options]",
    "",
    "COMMANDS:",
    "  (none) / tui      Launch interactive TUI menu",
    "  help              Print this help message",
    "  status            View config and backup status  [--json]",
    "  preflight         Run preflight checks           [--json]",
    "  backup            Run backup                     [--yes] [--json]",
    "  report            View latest backup report      [--json]",
    "  config            Manage settings",
    "                      --list",
    "                      --dest <path>",
    "                      --add-source <path>",
    "                      --remove-source <path>",
    "                      --enable <name>",
    "                      --disable <name>",
    "",
    "  apps              Analyse installed apps by usage",
    "                      --filter <category>   Filter: forgotten|occasional|seasonal|active|new",
    "                      --json                Machine-readable output",
    "",
    "  clean             Scan and remove junk files",
    "                      --dry-run             Preview what would be cleaned (no changes)",
    "                      --yes                 Skip confirmation prompt",
    "                      --json                Machine-readable output",
    "",
    "  organise          Organise a folder by file type",
    "                      <path>                Folder to organise (default: ~/Desktop)",
    "                      --dry-run             Preview proposed moves (no changes)",
    "                      --yes                 Skip confirmation prompt",
    "                      --json                Machine-readable output",
};

}

QString SorvaneCLI::usageText()
{
    QStringList lines;
    for (const char *line : kUsageLines)
        lines << QString::fromUtf8(line);
    return lines.join(u'\n');
}

int SorvaneCLI::main(const QStringList &arguments)
{
    const QString command = arguments.size() < 2 ? QStringLiteral("tui") : arguments.at(1);
    const QStringList options = arguments.mid(1);
    const bool isJSON = options.contains(QStringLiteral("--json"));
    const bool autoYes = options.contains(QStringLiteral("--yes"));
    const QStringList subArguments = arguments.mid(2);

    if (command == u"help" || command == u"--help" || command == u"-h") {
        CliIO::print(usageText());
        return Success;
    }
    if (command == u"status")
        return printStatus(isJSON);
    if (command == u"report")
        return printReport(isJSON);
    if (command == u"preflight")
        return runPreflight(isJSON);
    if (command == u"config")
        return configureDestination(subArguments);
    if (command == u"backup")
        return runBackup(autoYes);
    if (command == u"apps")
        return runApps(subArguments, isJSON);
    if (command == u"clean")
        return runClean(subArguments, isJSON, autoYes);
    if (command == u"organise" || command == u"organize")
        return runOrganise(subArguments, isJSON, autoYes);
    if (command == u"tui" || command == u"interactive")
        return runInteractive();

    CliIO::print(QStringLiteral("Unknown command: ") + CliText::safe(command) + u'\n');
    CliIO::print(usageText());
    return UnknownCommand;
}
