#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

#include "Models/BackupOutcome.h"
#include "Models/Models.h"
#include "Platform/DateText.h"
#include "Platform/PathText.h"
#include "Services/BackupConfigStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using CliText::safe;

namespace {

// Where the run's JSON and Markdown reports were written: "Reports" beside the "Latest" folder
// that holds the personal files and the manifest.
QString reportsFolderOf(const BackupReport &report)
{
    QString latest;
    if (!report.personalFilesPath.isEmpty())
        latest = QFileInfo(report.personalFilesPath).path();
    else if (report.manifestPath.endsWith(u"/recovery-manifest.json"))
        latest = QFileInfo(report.manifestPath).path();
    if (latest.isEmpty())
        return report.destinationPath;
    return QDir::cleanPath(QFileInfo(latest).path() + QStringLiteral("/Reports"));
}

}

int SorvaneCLI::printStatus(bool isJSON)
{
    // A configuration that is there but cannot be read is not "not configured yet": the store
    // says why, and status says what follows from it.
    QString unreadable;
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
        if (config.lastReport) {
            const BackupReport &report = *config.lastReport;
            QJsonObject last;
            last.insert(QStringLiteral("date"), CliText::secondsSince1970(report.completedAt));
            last.insert(QStringLiteral("status"), BackupOutcome::statusKey(BackupOutcome::of(report)));
            last.insert(QStringLiteral("filesCopied"), report.filesCopied);
            last.insert(QStringLiteral("bytesCopied"), report.bytesCopied);
            status.insert(QStringLiteral("lastBackup"), last);
        }
        CliIO::printJson(status);
        return Success;
    }

    if (!config.selectedDestination) {
        CliIO::print((unreadable.isEmpty() ? QStringLiteral("Sorvane is not configured yet. ")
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
    if (config.lastReport) {
        const BackupReport &report = *config.lastReport;
        CliIO::print(QStringLiteral(" Status: ") + BackupOutcome::statusText(BackupOutcome::of(report)));
        CliIO::print(QStringLiteral(" Size:   ") + report.copiedSizeFormatted());
        CliIO::print(QStringLiteral(" Report: ") + safe(reportsFolderOf(report)));
    } else {
        CliIO::print(QStringLiteral(" Status: No backups yet"));
    }
    CliIO::print(QString());
    return Success;
}
