#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

#include "Models/BackupOutcome.h"
#include "Models/Models.h"
#include "Platform/Text/DateText.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupPlace.h"

#include <QJsonArray>
#include <QJsonObject>

using CliText::safe;

namespace {

void insertRun(QJsonObject &object, const BackupReport &report)
{
    object.insert(QStringLiteral("status"), BackupOutcome::statusKey(BackupOutcome::of(report)));
    object.insert(QStringLiteral("filesCopied"), report.filesCopied);
    object.insert(QStringLiteral("bytesCopied"), report.bytesCopied);
}

void printRun(const BackupReport &report)
{
    const BackupOutcome::Kind ended = BackupOutcome::of(report);
    CliIO::print(QStringLiteral(" Status: ") + BackupOutcome::statusText(ended));
    if (ended == BackupOutcome::Kind::failed)
        CliIO::print(QStringLiteral(" Reason: ") + safe(BackupOutcome::failureReason(report)));
    CliIO::print(QStringLiteral(" Size:   ") + report.copiedSizeFormatted());
    // A folder that does not hold the run's report is not named as where it is: the report
    // kept in the configuration is all there is of it.
    const QString place = CliText::reportFilesPlace(report);
    CliIO::print(QStringLiteral(" Report: ")
                 + (place.isEmpty() ? QStringLiteral("Not written; 'sorvane report' shows it") : place));
}

}

int SorvaneCLI::printStatus(const CommandLine &line)
{
    const bool isJSON = line.isJSON;
    // A configuration that is there but cannot be read is not "not configured yet": the store
    // says why, and status says what follows from it.
    QString unreadable;
    const auto onlyJson = CliIO::answerOnlyInJson(isJSON);
    const AppConfiguration config = BackupConfigStore::shared().load(&unreadable);
    const QList<BackupSource> sources = protectedSources(config);

    if (isJSON) {
        QJsonObject status;
        status.insert(QStringLiteral("isConfigured"), config.selectedDestination.has_value());
        if (!unreadable.isEmpty())
            status.insert(QStringLiteral("configurationError"), unreadable);
        if (config.selectedDestination)
            status.insert(QStringLiteral("destination"), config.selectedDestination->path());
        QJsonArray paths;
        for (const BackupSource &source : sources)
            paths.append(Platform::localPath(source.url));
        status.insert(QStringLiteral("sources"), paths);
        // "lastBackup" is the last run that backed up: its date is that of the last completed
        // backup. A run after it that did not back up (cancelled, failed) is "lastRun" beside it.
        // Without a report there is neither: a time alone tells nothing of how the run went.
        const std::optional<BackupReport> &report = config.lastReport;
        const bool reportIsBackup = report && BackupOutcome::countsAsBackup(BackupOutcome::of(*report));
        if (report && (config.lastBackupTime || reportIsBackup)) {
            QJsonObject last;
            const QDateTime backedUp = config.lastBackupTime ? *config.lastBackupTime : report->completedAt;
            last.insert(QStringLiteral("date"), CliText::secondsSince1970(backedUp));
            if (reportIsBackup)
                insertRun(last, *report);
            status.insert(QStringLiteral("lastBackup"), last);
        }
        if (report && !reportIsBackup) {
            QJsonObject run;
            run.insert(QStringLiteral("date"), CliText::secondsSince1970(report->completedAt));
            insertRun(run, *report);
            if (BackupOutcome::of(*report) == BackupOutcome::Kind::failed)
                run.insert(QStringLiteral("reason"), BackupOutcome::failureReason(*report));
            status.insert(QStringLiteral("lastRun"), run);
        }
        CliIO::printJson(status);
        return Success;
    }

    if (!config.selectedDestination) {
        CliIO::print((unreadable.isEmpty()
                          ? QStringLiteral("Sorvane is not configured yet. ")
                          : QStringLiteral("Sorvane is not configured: its configuration could not be read. "))
                     + CliText::notConfiguredHint());
        return NotConfigured;
    }

    CliIO::print(QStringLiteral("\n=== Sorvane Status ==="));
    CliIO::print(QStringLiteral("Destination: ") + safe(config.selectedDestination->path()));
    CliIO::print(QStringLiteral("\nProtected Folders (%1):").arg(sources.size()));
    for (const BackupSource &source : sources)
        CliIO::print(QStringLiteral(" - ") + safe(source.displayName()));
    CliIO::print(QStringLiteral("\nLatest Backup:"));
    if (config.lastBackupTime)
        CliIO::print(QStringLiteral(" Date:   ") + Platform::DateText::mediumDateShortTime(*config.lastBackupTime));
    else
        CliIO::print(QStringLiteral(" Date:   Never"));
    if (!config.lastReport) {
        CliIO::print(QStringLiteral(" Status: No backups yet"));
    } else if (BackupOutcome::countsAsBackup(BackupOutcome::of(*config.lastReport))) {
        printRun(*config.lastReport);
    } else {
        // The last run did not back up: it is told under a heading of its own, so that the date
        // above stays that of the last backup.
        const BackupReport &report = *config.lastReport;
        CliIO::print(QStringLiteral("\nLast Run:"));
        CliIO::print(QStringLiteral(" Date:   ") + Platform::DateText::mediumDateShortTime(report.timeShown()));
        printRun(report);
    }
    CliIO::print(QString());
    return Success;
}
