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

    // A run with a report: cancelled when the report carries the run's notice that it was
    // stopped; failed when it had files to copy and copied none of them (every problem it lists
    // about the folders' items is one it could not copy, and no file made it); else completed,
    // with warnings when it lists any problem.
    static Kind of(const BackupReport &report);
    // The engine's last run: a run that ended without a report failed.
    static Kind of(const std::optional<BackupReport> &report);

    // Whether the run counts as a backup: only a completed one (with or without warnings) is
    // the time of the last backup; a cancelled or failed run is the last report all the same.
    static bool countsAsBackup(Kind kind);

    // Why a run with a report failed: "No file was copied; 3 items could not be backed up."
    static QString failureReason(const BackupReport &report);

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

    // The problems that concern the run's own record, its manifest and its report files, in
    // the report's order. A reader must see them even when many skipped files come first.
    static QStringList recordFailures(const BackupReport &report);
    static QString manifestFailurePrefix(); // "Manifest write failed: "
    static QString reportFailurePrefix();   // "Report write failed: "
};
