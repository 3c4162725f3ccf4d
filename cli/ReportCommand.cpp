/*
 * Shows the last backup report held in the configuration, as labelled text or as one JSON object;
 * its outcome, problems and notes come from BackupOutcome.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

#include "Models/BackupOutcome.h"
#include "Models/Models.h"
#include "Platform/Text/DateText.h"
#include "Services/BackupConfigStore.h"

#include <QJsonArray>
#include <QJsonObject>

using CliText::safe;

int SorvaneCLI::printReport(const CommandLine &line)
{
    const bool isJSON = line.isJSON;
    const auto onlyJson = CliIO::answerOnlyInJson(isJSON);
    QString unreadable;
    // unreadable explains a failed load; it changes the answer only when no report was found.
    const AppConfiguration config = BackupConfigStore::shared().load(&unreadable);
    if (!config.lastReport) {
        // A configuration that could not be read may well hold a report: the answer says why
        // there is none to show.
        if (isJSON && !unreadable.isEmpty())
            CliIO::printJsonError(QStringLiteral("The configuration could not be read"), unreadable);
        else
            CliIO::print(isJSON ? QStringLiteral("{}") : QStringLiteral("No reports available. Run a backup first."));
        return NoReport;
    }
    // The reference points into config, which lives until the function returns.
    const BackupReport &report = *config.lastReport;
    // The run's own housekeeping is told apart: it is no warning.
    const QStringList problems = BackupOutcome::problems(report);
    const QStringList notes = BackupOutcome::notes(report);

    if (isJSON) {
        QJsonObject object;
        // The date goes out as seconds since 1970, built from completedAt; the text view shows
        // timeShown() instead.
        object.insert(QStringLiteral("date"), CliText::secondsSince1970(report.completedAt));
        object.insert(QStringLiteral("durationSeconds"), report.durationSeconds());
        object.insert(QStringLiteral("destination"), report.destinationPath);
        object.insert(QStringLiteral("filesCopied"), report.filesCopied);
        object.insert(QStringLiteral("filesSkipped"), report.filesSkipped);
        object.insert(QStringLiteral("bytesCopied"), report.bytesCopied);
        object.insert(QStringLiteral("manifestPath"), report.manifestPath);
        object.insert(QStringLiteral("personalFilesPath"), report.personalFilesPath);
        object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(problems));
        // The notes key is present only when there are notes, while warnings is always present,
        // possibly empty.
        if (!notes.isEmpty())
            object.insert(QStringLiteral("notes"), QJsonArray::fromStringList(notes));
        object.insert(QStringLiteral("status"), BackupOutcome::statusKey(BackupOutcome::of(report)));
        // A reason is given only for a failed outcome.
        if (BackupOutcome::of(report) == BackupOutcome::Kind::failed)
            object.insert(QStringLiteral("reason"), BackupOutcome::failureReason(report));
        CliIO::printJson(object);
        // The status key carries the outcome; the exit status is Success even when the report is
        // of a failed backup.
        return Success;
    }

    CliIO::print(QStringLiteral("\n=== Latest Backup Report ==="));
    CliIO::print(QStringLiteral("Date:      ") + Platform::DateText::mediumDateShortTime(report.timeShown()));
    // The duration is shown with one decimal: 12.34 seconds prints as 12.3s.
    CliIO::print(QStringLiteral("Duration:  ") + QString::asprintf("%.1f", report.durationSeconds()) + u's');
    CliIO::print(QStringLiteral("Dest:      ") + safe(report.destinationPath));
    CliIO::print(QStringLiteral("Status:    ") + BackupOutcome::statusText(BackupOutcome::of(report)));
    if (BackupOutcome::of(report) == BackupOutcome::Kind::failed)
        CliIO::print(QStringLiteral("Reason:    ") + safe(BackupOutcome::failureReason(report)));
    CliIO::print(QStringLiteral("\nStats:"));
    CliIO::print(QStringLiteral(" - Copied:  %1 files (%2)").arg(report.filesCopied).arg(report.copiedSizeFormatted()));
    CliIO::print(QStringLiteral(" - Skipped: %1 files").arg(report.filesSkipped));
    if (!problems.isEmpty()) {
        CliIO::print(QStringLiteral("\nWarnings/Errors (%1):").arg(problems.size()));
        for (qsizetype i = 0; i < qMin<qsizetype>(5, problems.size()); ++i)
            CliIO::print(QStringLiteral(" %1. ").arg(i + 1) + safe(problems.at(i)));
        if (problems.size() > 5)
            CliIO::print(QStringLiteral(" ... and %1 more.").arg(problems.size() - 5));
    }
    if (!notes.isEmpty()) {
        CliIO::print(QStringLiteral("\nNotes:"));
        for (const QString &note : notes)
            CliIO::print(QStringLiteral(" - ") + safe(note));
    }
    CliIO::print(QStringLiteral("\nPaths:"));
    CliIO::print(QStringLiteral(" Manifest: ") + safe(report.manifestPath));
    // The extra line feed leaves a blank line after the report.
    CliIO::print(QStringLiteral(" Files:    ") + safe(report.personalFilesPath) + u'\n');
    return Success;
}
