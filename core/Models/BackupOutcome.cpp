/*
 * Decides a backup run's outcome and its texts from a BackupReport. Everything starts at kindsOf,
 * which yields one problem kind per error text: the kinds the report stored, or kinds read from
 * the words. Every other function classifies through those kinds with the BackupProblem
 * predicates. Errors and kinds are paired by index, so textsWhere, recordFailures and
 * failureReason rely on kindsOf returning exactly one kind per error. of ranks a failed
 * destination above cancellation, and cancellation above a run that copied nothing.
 */
#include "Models/BackupOutcome.h"

#include <algorithm>

namespace {

using BackupProblem::Kind;

// Counts the items missing from the backup: the kinds sourceUnread, notWritten and driveFailed.
qsizetype itemsNotBackedUp(const QList<Kind> &kinds)
{
    return std::count_if(kinds.cbegin(), kinds.cend(), BackupProblem::isItemNotBackedUp);
}

}

QList<BackupProblem::Kind> BackupOutcome::kindsOf(const BackupReport &report)
{
    // Stored kinds are used only when there is exactly one per error. A report with 3 errors and 0
    // kinds, or any other mismatch, is classified from its words instead.
    if (report.errorKinds.size() == report.errors.size())
        return report.errorKinds;
    return BackupProblem::inferredFromWords(report.errors);
}

BackupOutcome::Kind BackupOutcome::of(const BackupReport &report)
{
    const QList<BackupProblem::Kind> kinds = kindsOf(report);
    const auto any = [&kinds](auto test) { return std::any_of(kinds.cbegin(), kinds.cend(), test); };
    // The destination that did not take every write holds no whole backup, stopped or not.
    if (any(BackupProblem::failsTheRun))
        return Kind::failed;
    // Checked only after the failure test, so a stopped run whose drive also failed reports
    // failed.
    if (kinds.contains(BackupProblem::Kind::cancelled))
        return Kind::cancelled;
    // A run that backed up nothing at all while it had something to back up is no backup,
    // whatever else it managed to write.
    if (report.filesCopied == 0 && itemsNotBackedUp(kinds) > 0)
        return Kind::failed;
    // Example: kinds {housekeeping} give completed, while {housekeeping, leftOut} give
    // completedWithWarnings, because leftOut is a warning.
    return any(BackupProblem::isWarning) ? Kind::completedWithWarnings : Kind::completed;
}

BackupOutcome::Kind BackupOutcome::of(const std::optional<BackupReport> &report)
{
    // A run that left no report at all counts as failed.
    return report ? of(*report) : Kind::failed;
}

qsizetype BackupOutcome::warningCount(const BackupReport &report)
{
    const QList<BackupProblem::Kind> kinds = kindsOf(report);
    // Counts every kind except housekeeping and cancelled.
    return std::count_if(kinds.cbegin(), kinds.cend(), BackupProblem::isWarning);
}

namespace {

// The report's texts whose kind passes `test`.
template <typename Test>
QStringList textsWhere(const BackupReport &report, Test test)
{
    // Uses kinds.at(i) as the kind of errors.at(i); this needs kindsOf to return one kind per
    // error.
    const QList<BackupProblem::Kind> kinds = BackupOutcome::kindsOf(report);
    QStringList texts;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (test(kinds.at(i)))
            texts << report.errors.at(i);
    }
    return texts;
}

bool isNote(BackupProblem::Kind kind)
{
    return kind == BackupProblem::Kind::housekeeping;
}

bool isSkippedItem(BackupProblem::Kind kind)
{
    return BackupProblem::isItemNotBackedUp(kind) || kind == BackupProblem::Kind::leftOut;
}

}

QStringList BackupOutcome::notes(const BackupReport &report)
{
    // Only housekeeping texts are notes.
    return textsWhere(report, isNote);
}

QStringList BackupOutcome::problems(const BackupReport &report)
{
    // Every non-housekeeping text, the cancellation notice included.
    return textsWhere(report, [](BackupProblem::Kind kind) { return !isNote(kind); });
}

QStringList BackupOutcome::skippedItems(const BackupReport &report)
{
    // Items missing from the backup, together with leftOut items such as pipes.
    return textsWhere(report, isSkippedItem);
}

QStringList BackupOutcome::runProblems(const BackupReport &report)
{
    // notes, skippedItems and runProblems split the report's texts with no overlap and nothing
    // left over.
    return textsWhere(report, [](BackupProblem::Kind kind) { return !isNote(kind) && !isSkippedItem(kind); });
}

bool BackupOutcome::countsAsBackup(Kind kind)
{
    return kind == Kind::completed || kind == Kind::completedWithWarnings;
}

QString BackupOutcome::failureReason(const BackupReport &report)
{
    const QList<BackupProblem::Kind> kinds = kindsOf(report);
    const qsizetype items = itemsNotBackedUp(kinds);
    // The destination's own words, or in a report that kept none, the problem that failed it.
    QString why = report.failureReason;
    // Falls back to the text of the first problem that fails the run, found by its index in kinds.
    if (why.isEmpty()) {
        const auto failing = std::find_if(kinds.cbegin(), kinds.cend(), BackupProblem::failsTheRun);
        if (failing != kinds.cend())
            why = report.errors.at(failing - kinds.cbegin());
    }
    // Reached when the run failed only by copying nothing. For example, 3 missing items give "No
    // file was copied; 3 items could not be backed up."
    if (why.isEmpty()) {
        return items == 1 ? QStringLiteral("No file was copied; 1 item could not be backed up.")
                          : QStringLiteral("No file was copied; %1 items could not be backed up.").arg(items);
    }
    // With no missing items, the reason is returned alone.
    if (items == 0)
        return why;
    // Example: "The backup drive is full." with 397 missing items becomes "The backup drive is
    // full. 397 items could not be backed up."
    return why
           + (items == 1 ? QStringLiteral(" 1 item could not be backed up.")
                         : QStringLiteral(" %1 items could not be backed up.").arg(items));
}

QString BackupOutcome::reasonWithoutReport(const std::optional<QString> &lastError)
{
    // An engine error is shown as it stands; only its absence gets fixed words.
    return lastError ? *lastError : QStringLiteral("The backup ended without a report, and without a reason.");
}

QString BackupOutcome::cancelledText()
{
    return QStringLiteral("Backup cancelled: not every file was copied.");
}

QString BackupOutcome::statusText(Kind kind)
{
    switch (kind) {
    case Kind::completed:
        return QStringLiteral("Completed");
    case Kind::completedWithWarnings:
        return QStringLiteral("Completed with Warnings");
    case Kind::cancelled:
        return QStringLiteral("Cancelled");
    case Kind::failed:
        return QStringLiteral("Failed");
    }
    // Reached only for a value outside the four declared kinds.
    return QString();
}

QString BackupOutcome::statusKey(Kind kind)
{
    switch (kind) {
    case Kind::completed:
        return QStringLiteral("completed");
    case Kind::completedWithWarnings:
        return QStringLiteral("completed_with_warnings");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    case Kind::failed:
        return QStringLiteral("failed");
    }
    return QString();
}

QString BackupOutcome::activityTitle(Kind kind)
{
    switch (kind) {
    case Kind::completed:
        return QStringLiteral("Backup completed");
    case Kind::completedWithWarnings:
        return QStringLiteral("Backup completed with warnings");
    case Kind::cancelled:
        return QStringLiteral("Backup cancelled");
    case Kind::failed:
        return QStringLiteral("Backup failed");
    }
    return QString();
}

QString BackupOutcome::activityDetail(const BackupReport &report)
{
    // Reuses of(), so the activity entry fails under exactly the rules of the status. Otherwise it
    // shows the file count, a middle dot, then copiedSizeFormatted().
    if (of(report) == Kind::failed)
        return failureReason(report);
    return QString::number(report.filesCopied) + QStringLiteral(" files \u00B7 ") + report.copiedSizeFormatted();
}

QString BackupOutcome::manifestFailurePrefix()
{
    return QStringLiteral("Manifest write failed: ");
}

QString BackupOutcome::reportFailurePrefix()
{
    return QStringLiteral("Report write failed: ");
}

QStringList BackupOutcome::recordFailures(const BackupReport &report)
{
    const QList<BackupProblem::Kind> kinds = kindsOf(report);
    QStringList failures;
    // Collects the manifest and report-file failures in report order, however many skipped items
    // come before them.
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (BackupProblem::isRecordFailure(kinds.at(i)))
            failures << report.errors.at(i);
    }
    return failures;
}

bool BackupOutcome::reportsWritten(const BackupReport &report)
{
    const ReportFiles written = reportFilesWritten(report);
    // True only when neither file is recorded as missing.
    return written.json && written.summary;
}

BackupOutcome::ReportFiles BackupOutcome::reportFilesWritten(const BackupReport &report)
{
    const QList<BackupProblem::Kind> kinds = kindsOf(report);
    // reportNotWritten marks both files as missing, as in reports read from the words "Report
    // write failed: ". The two newer kinds each mark only their own file; kinds
    // {summaryNotWritten} give json true and summary false.
    const bool either = kinds.contains(BackupProblem::Kind::reportNotWritten);
    return {!either && !kinds.contains(BackupProblem::Kind::jsonReportNotWritten),
            !either && !kinds.contains(BackupProblem::Kind::summaryNotWritten)};
}
