#pragma once

#include "CommandLine.h"

#include <QList>
#include <QString>

struct AppConfiguration;
struct BackupSource;

// The command-line tool's commands. Every handler returns its exit status instead of ending the
// process: main() ends with it, the interactive menu ignores it and goes on (but for a backup,
// clean or organise stopped by SIGTERM or SIGHUP, which ends the menu too).
//   0 success or nothing to do, 1 declined, no report, a configuration that could not be
//   saved (or, for a clean, read), or a clean's or organise's entry that could not be added to
//   the activity log, 2 unknown command, an option the command does not take (or
//   one without its value, or given twice where only once makes sense), or folder not found,
//   3 not configured, 4 preflight errors, 5 a backup that failed (made no report, or copied
//   none of the files it had to copy), 128 + the signal's number for a backup, clean or
//   organise during which SIGINT (130), SIGTERM (143) or SIGHUP (129) came: main() then ends
//   the process by that signal itself, once the run is recorded and told.
class SorvaneCLI
{
public:
    enum ExitStatus {
        Success = 0,
        Declined = 1,
        NoReport = 1,
        SaveFailed = 1,
        ConfigUnreadable = 1,
        NotAllMoved = 1,
        NotRecorded = 1,
        UnknownCommand = 2,
        FolderNotFound = 2,
        NotConfigured = 3,
        PreflightErrors = 4,
        BackupWithoutReport = 5,
        BackupFailed = 5,
    };

    // Runs one command line; `arguments` starts with the program path.
    static int main(const QStringList &arguments);

    static QString usageText();
    // Tells `problem` with the usage text, as for a command line the tool does not understand;
    // the status to end with.
    static int refuse(const QString &problem);

    // The folders that status, preflight and backup protect: the custom folders as stored, then
    // one enabled source under the home folder per enabled recommended folder name.
    static QList<BackupSource> protectedSources(const AppConfiguration &configuration);

    // The commands, each reading what it needs of its command line.
    static int printStatus(const CommandLine &line);
    static int printReport(const CommandLine &line);
    static int runPreflight(const CommandLine &line);
    static int configureDestination(const CommandLine &line);
    static int runBackup(const CommandLine &line);
    static int runApps(const CommandLine &line);
    static int runClean(const CommandLine &line);
    static int runOrganise(const CommandLine &line);
    static int runInteractive();
    static void runConfigurationMenu();
};
