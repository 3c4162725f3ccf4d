#pragma once

#include "Models/Models.h"

#include <QString>
#include <QStringList>

#include <optional>

// How a backup run ended, decided in one place for the windowed application and the
// command-line tool alike, from what the run left: its report, or no report at all.
class BackupOutcome
{
public:
    enum class Kind { completed, completedWithWarnings, cancelled, failed };

    BackupOutcome() = delete;

    // A run with a report, by the kinds of its problems: failed when the destination did not
    // take what the run had to write (the drive failed, or the manifest or a report file could
    // not be written); else cancelled when the run was stopped; failed when it had files to
    // copy and copied none of them; else completed, with warnings when it has any problem
    // other than its own housekeeping.
    static Kind of(const BackupReport &report);
    // The engine's last run: a run that ended without a report failed.
    static Kind of(const std::optional<BackupReport> &report);

    // Whether the run counts as a backup: only a completed one (with or without warnings) is
    // the time of the last backup; a cancelled or failed run is the last report all the same.
    static bool countsAsBackup(Kind kind);

    // Why a run with a report failed: the destination's words with how many items are not in
    // the backup ("The backup drive is full. 397 items could not be backed up."), or for a run
    // that copied nothing, "No file was copied; 3 items could not be backed up."
    static QString failureReason(const BackupReport &report);

    // What each problem of the report is about: the kinds the run kept, or for a report of an
    // older run that kept none, the kinds its words tell.
    static QList<BackupProblem::Kind> kindsOf(const BackupReport &report);
    // How many of its problems are warnings (the run's housekeeping is not).
    static qsizetype warningCount(const BackupReport &report);
    // Why a run that ended without a report failed: the engine's last error, or words that say
    // that nothing tells why.
    static QString reasonWithoutReport(const std::optional<QString> &lastError);

    // The run's housekeeping notes, in order: told, but no warnings.
    static QStringList notes(const BackupReport &report);
    // Everything else the run told of, in order: its warnings and errors, the stop included.
    static QStringList problems(const BackupReport &report);
    // Of those, the items of the sources that are not in the backup (a file that could not be
    // read or written, a pipe left out), one text each: the skipped files the report lists.
    static QStringList skippedItems(const BackupReport &report);
    // And the rest, the run's own problems: the stop, its manifest or report files not written,
    // a mount left alone, a link removed from its tree.
    static QStringList runProblems(const BackupReport &report);

    // The notice a stopped run adds as the last of its problems before its own files.
    static QString cancelledText(); // "Backup cancelled: not every file was copied."

    // "Completed", "Completed with Warnings", "Cancelled", "Failed".
    static QString statusText(Kind kind);
    // "completed", "completed_with_warnings", "cancelled", "failed".
    static QString statusKey(Kind kind);
    // The title of the run's activity entry: "Backup completed", "Backup completed with
    // warnings", "Backup cancelled", "Backup failed".
    static QString activityTitle(Kind kind);
    // The detail of the run's activity entry: files and size copied, or for a failed run why it
    // failed.
    static QString activityDetail(const BackupReport &report);

    // Whether both report files of the run were written into its "Reports" folder.
    static bool reportsWritten(const BackupReport &report);
    // Which of them were: the JSON report (the whole report) and its Markdown summary. A report
    // of an older run that did not tell them apart has neither when either failed.
    struct ReportFiles
    {
        bool json = false;
        bool summary = false;
    };
    static ReportFiles reportFilesWritten(const BackupReport &report);

    // The problems that concern the run's own record, its manifest and its report files, in
    // the report's order. A reader must see them even when many skipped files come first.
    static QStringList recordFailures(const BackupReport &report);
    static QString manifestFailurePrefix(); // "Manifest write failed: "
    static QString reportFailurePrefix();   // "Report write failed: "
};
