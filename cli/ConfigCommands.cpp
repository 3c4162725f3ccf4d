/*
 * Implements the status, report, preflight and config commands of the command-line tool. Each
 * command loads the stored AppConfiguration from BackupConfigStore's shared instance and prints
 * either one JSON object through CliIO::printJson or lines of text, where values from the
 * configuration pass through safe. status and report read the destination, the protected sources
 * and the last BackupReport. preflight hands the sources and destination to PreflightService.
 * config with --list only reads; its other options change the configuration inside one
 * BackupConfigStore update call. Each command returns a SorvaneCLI status such as Success,
 * NotConfigured, NoReport, PreflightErrors or SaveFailed.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

#include "Models/Models.h"
#include "Platform/DateText.h"
#include "Platform/PathText.h"
#include "Platform/SystemFolders.h"
#include "Services/BackupConfigStore.h"
#include "Services/PreflightService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

using CliText::safe;

namespace {

// Appended to the text messages shown when the destination or the protected folders are missing,
// so the user learns where the config commands are described.
const QString kNotConfiguredHint = QStringLiteral("Run 'sorvane help' for config commands.");

// The names the configuration may hold for the built-in folders; anything else could lead a
// backup to an arbitrary place below (or, through "..", above) the home folder.
const QStringList kRecommendedFolderNames = {
    QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Pictures"),
    QStringLiteral("Downloads"), QStringLiteral("Movies"), QStringLiteral("Music"),
    QStringLiteral("Photos Library"),
};

// Where the run's JSON and Markdown reports were written: "Reports" beside the "Latest" folder
// that holds the personal files and the manifest.
QString reportsFolderOf(const BackupReport &report)
{
    // The Latest folder is found in one of two ways: from the personal-files folder's parent, or,
    // when that path is empty, from the parent of a manifest named recovery-manifest.json; a
    // manifest with any other name gives no Latest folder.
    QString latest;
    if (!report.personalFilesPath.isEmpty())
        latest = QFileInfo(report.personalFilesPath).path();
    else if (report.manifestPath.endsWith(u"/recovery-manifest.json"))
        latest = QFileInfo(report.manifestPath).path();
    // With neither path known, the reports folder cannot be placed, so the destination itself is
    // shown instead.
    if (latest.isEmpty())
        return report.destinationPath;
    // Example: personalFilesPath /Vol/B/Latest/Files gives latest /Vol/B/Latest, whose parent
    // /Vol/B yields /Vol/B/Reports.
    return QDir::cleanPath(QFileInfo(latest).path() + QStringLiteral("/Reports"));
}

void printPreflightErrors(const QStringList &errors)
{
    CliIO::print(QStringLiteral("\n[!] Preflight failed with fatal errors:"));
    for (const QString &error : errors)
        CliIO::print(QStringLiteral("  - ") + safe(error));
}

// The value after the first occurrence of `option`; nothing when the option is missing or last.
std::optional<QString> optionValue(const QStringList &args, const QString &option)
{
    // Only the first occurrence counts, so "--dest a --dest b" uses a. Example: for {"--dest"} the
    // index is 0, and 0 + 1 = 1 is not below the size 1, so nothing is returned.
    const qsizetype at = args.indexOf(option);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args.at(at + 1);
}

}

int SorvaneCLI::printStatus(bool isJSON)
{
    const AppConfiguration config = BackupConfigStore::shared().load();
    // The same source list feeds the JSON paths and the text count and names.
    const QList<BackupSource> sources = protectedSources(config);

    // The JSON form succeeds even with no destination: isConfigured is then false and
    // "destination" is left out. Only the text form returns NotConfigured.
    if (isJSON) {
        QJsonObject status;
        status.insert(QStringLiteral("isConfigured"), config.selectedDestination.has_value());
        if (config.selectedDestination)
            status.insert(QStringLiteral("destination"), config.selectedDestination->path());
        QJsonArray paths;
        for (const BackupSource &source : sources)
            paths.append(Platform::localPath(source.url));
        status.insert(QStringLiteral("sources"), paths);
        if (config.lastReport) {
            const BackupReport &report = *config.lastReport;
            QJsonObject last;
            // The date here is taken from the report's completion time, while the text form shows
            // lastBackupTime instead.
            last.insert(QStringLiteral("date"), CliText::secondsSince1970(report.completedAt));
            // Any recorded error turns the status into completed_with_warnings; no other status is
            // written for a finished report.
            last.insert(QStringLiteral("status"), report.errors.isEmpty() ? QStringLiteral("completed")
                                                                          : QStringLiteral("completed_with_warnings"));
            last.insert(QStringLiteral("filesCopied"), report.filesCopied);
            last.insert(QStringLiteral("bytesCopied"), report.bytesCopied);
            status.insert(QStringLiteral("lastBackup"), last);
        }
        CliIO::printJson(status);
        return Success;
    }

    if (!config.selectedDestination) {
        CliIO::print(QStringLiteral("Sorvane is not configured yet. ") + kNotConfiguredHint);
        return NotConfigured;
    }

    CliIO::print(QStringLiteral("\n=== Sorvane Status ==="));
    CliIO::print(QStringLiteral("Destination: ") + safe(config.selectedDestination->path()));
    CliIO::print(QStringLiteral("\nProtected Folders (%1):").arg(sources.size()));
    for (const BackupSource &source : sources)
        CliIO::print(QStringLiteral(" - ") + safe(source.displayName()));
    CliIO::print(QStringLiteral("\nLatest Backup:"));
    // lastBackupTime and lastReport are separate optionals, so a date can appear beside "No
    // backups yet", or "Never" beside a report.
    if (config.lastBackupTime)
        CliIO::print(QStringLiteral(" Date:   ") + Platform::DateText::mediumDateShortTime(*config.lastBackupTime));
    else
        CliIO::print(QStringLiteral(" Date:   Never"));
    if (config.lastReport) {
        const BackupReport &report = *config.lastReport;
        CliIO::print(QStringLiteral(" Status: ")
                     + (report.errors.isEmpty() ? QStringLiteral("Completed") : QStringLiteral("Completed with Warnings")));
        CliIO::print(QStringLiteral(" Size:   ") + report.copiedSizeFormatted());
        CliIO::print(QStringLiteral(" Report: ") + safe(reportsFolderOf(report)));
    } else {
        CliIO::print(QStringLiteral(" Status: No backups yet"));
    }
    CliIO::print(QString());
    return Success;
}

int SorvaneCLI::printReport(bool isJSON)
{
    const AppConfiguration config = BackupConfigStore::shared().load();
    // Both forms return NoReport; the JSON form prints an empty object so that a reader still gets
    // valid JSON.
    if (!config.lastReport) {
        CliIO::print(isJSON ? QStringLiteral("{}") : QStringLiteral("No reports available. Run a backup first."));
        return NoReport;
    }
    const BackupReport &report = *config.lastReport;

    if (isJSON) {
        QJsonObject object;
        object.insert(QStringLiteral("date"), CliText::secondsSince1970(report.completedAt));
        object.insert(QStringLiteral("durationSeconds"), report.durationSeconds());
        object.insert(QStringLiteral("destination"), report.destinationPath);
        object.insert(QStringLiteral("filesCopied"), report.filesCopied);
        object.insert(QStringLiteral("filesSkipped"), report.filesSkipped);
        object.insert(QStringLiteral("bytesCopied"), report.bytesCopied);
        object.insert(QStringLiteral("manifestPath"), report.manifestPath);
        object.insert(QStringLiteral("personalFilesPath"), report.personalFilesPath);
        // The JSON array carries every warning, while the text form lists at most five.
        object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(report.errors));
        CliIO::printJson(object);
        return Success;
    }

    CliIO::print(QStringLiteral("\n=== Latest Backup Report ==="));
    CliIO::print(QStringLiteral("Date:      ") + Platform::DateText::mediumDateShortTime(report.completedAt));
    // %.1f rounds to one decimal place, so a duration of 12.34 seconds prints as "12.3s".
    CliIO::print(QStringLiteral("Duration:  ") + QString::asprintf("%.1f", report.durationSeconds()) + u's');
    CliIO::print(QStringLiteral("Dest:      ") + safe(report.destinationPath));
    CliIO::print(QStringLiteral("\nStats:"));
    CliIO::print(QStringLiteral(" - Copied:  %1 files (%2)").arg(report.filesCopied).arg(report.copiedSizeFormatted()));
    CliIO::print(QStringLiteral(" - Skipped: %1 files").arg(report.filesSkipped));
    if (!report.errors.isEmpty()) {
        CliIO::print(QStringLiteral("\nWarnings/Errors (%1):").arg(report.errors.size()));
        // With 7 errors, entries 1 to 5 are printed, numbered from 1, followed by "... and 2
        // more."
        for (qsizetype i = 0; i < qMin<qsizetype>(5, report.errors.size()); ++i)
            CliIO::print(QStringLiteral(" %1. ").arg(i + 1) + safe(report.errors.at(i)));
        if (report.errors.size() > 5)
            CliIO::print(QStringLiteral(" ... and %1 more.").arg(report.errors.size() - 5));
    }
    CliIO::print(QStringLiteral("\nPaths:"));
    CliIO::print(QStringLiteral(" Manifest: ") + safe(report.manifestPath));
    CliIO::print(QStringLiteral(" Files:    ") + safe(report.personalFilesPath) + u'\n');
    return Success;
}

int SorvaneCLI::runPreflight(bool isJSON)
{
    const AppConfiguration config = BackupConfigStore::shared().load();
    // A missing destination is reported before an empty source list; both return NotConfigured in
    // either output form.
    if (!config.selectedDestination) {
        CliIO::print(isJSON ? QStringLiteral(R"({"error": "Not configured"})")
                            : QStringLiteral("Error: Destination not configured. ") + kNotConfiguredHint);
        return NotConfigured;
    }
    const QList<BackupSource> sources = protectedSources(config);
    if (sources.isEmpty()) {
        CliIO::print(isJSON ? QStringLiteral(R"({"error": "No protected folders selected"})")
                            : QStringLiteral("Error: No protected folders selected. ") + kNotConfiguredHint);
        return NotConfigured;
    }

    // Only errors block a backup: canProceed and the exit status depend on result.errors alone,
    // and warnings alone still give Success.
    const PreflightResult result = PreflightService::run(sources, config.selectedDestination);

    if (isJSON) {
        QJsonObject object;
        object.insert(QStringLiteral("errors"), QJsonArray::fromStringList(result.errors));
        object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
        object.insert(QStringLiteral("canProceed"), result.errors.isEmpty());
        CliIO::printJson(object);
        return result.errors.isEmpty() ? Success : PreflightErrors;
    }
    if (!result.errors.isEmpty()) {
        printPreflightErrors(result.errors);
        return PreflightErrors;
    }
    if (!result.warnings.isEmpty()) {
        CliIO::print(QStringLiteral("\n[!] Preflight warnings:"));
        for (const QString &warning : result.warnings)
            CliIO::print(QStringLiteral("  - ") + safe(warning));
        CliIO::print(QStringLiteral("\nPreflight completed with warnings."));
        return Success;
    }
    CliIO::print(QStringLiteral("Preflight passed. System is ready for backup."));
    return Success;
}

int SorvaneCLI::configureDestination(const QStringList &args)
{
    // With no options, the usage line is printed and the command still reports Success.
    if (args.isEmpty()) {
        CliIO::print(QStringLiteral("Usage: sorvane config [options]"));
        return Success;
    }
    // --list anywhere among the arguments wins: it only reads, and it returns before any other
    // option is applied.
    if (args.contains(QStringLiteral("--list"))) {
        const AppConfiguration config = BackupConfigStore::shared().load();
        if (config.selectedDestination)
            CliIO::print(QStringLiteral("Destination: ") + safe(config.selectedDestination->path()));
        else
            CliIO::print(QStringLiteral("Destination: Not configured"));
        CliIO::print(QStringLiteral("Enabled Recommended Folders: ")
                     + safe(config.enabledRecommendedFolders.join(QStringLiteral(", "))));
        CliIO::print(QStringLiteral("Custom Folders:"));
        if (config.customSources.isEmpty())
            CliIO::print(QStringLiteral("  None"));
        for (qsizetype i = 0; i < config.customSources.size(); ++i)
            CliIO::print(QStringLiteral("  %1. ").arg(i + 1) + safe(Platform::localPath(config.customSources.at(i).url)));
        return Success;
    }

    // The changes are made to the configuration as it is stored at the moment of saving, under
    // the store's lock, so that what another program saved meanwhile is kept. A line that
    // tells of a change is printed only once the change is saved.
    struct Line
    {
        // The message to print once update has returned.
        QString text;
        // True when the line reports a change, which holds only if the save succeeds; false for
        // errors and notices, which are printed either way.
        bool tellsOfChange;
    };
    QList<Line> lines;
    // Missing-folder errors are stored with tellsOfChange false, so they are shown even when the
    // save fails.
    const auto missingFolder = [&lines](const QString &typed) {
        lines.append({QStringLiteral("Error: Directory does not exist at path '") + safe(typed) + QStringLiteral("'."),
                      false});
    };

    // update hands this function the stored configuration. Several options in one call are applied
    // in the fixed order dest, add, remove, enable, disable, whatever order they were typed in,
    // and each option at most once.
    const bool saved = BackupConfigStore::shared().update([&](AppConfiguration &config) {
        // Clearing here keeps only the lines from the last run of this function, in case update
        // calls it more than once.
        lines.clear();
        // Becomes true only through done, and it is the value this function returns to update.
        bool changed = false;
        const auto done = [&](const QString &text) {
            lines.append({text, true});
            changed = true;
        };
        const auto notice = [&](const QString &text) { lines.append({text, false}); };

        // Paths are stored and compared absolute and cleaned, so "Backups", "./Backups/" and
        // the full path all name the same folder; messages repeat the value as typed.
        if (const auto typed = optionValue(args, QStringLiteral("--dest"))) {
            const QString path = CliText::absoluteCleanPath(*typed);
            if (QFileInfo(path).isDir()) {
                // Each new destination gets a fresh id, even when its path equals the current one.
                config.selectedDestination = BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(path));
                done(QStringLiteral("Successfully set backup destination to: ") + safe(*typed));
            } else {
                missingFolder(*typed);
            }
        }
        if (const auto typed = optionValue(args, QStringLiteral("--add-source"))) {
            const QString path = CliText::absoluteCleanPath(*typed);
            if (QFileInfo(path).isDir()) {
                // Stored sources are compared after cleanPath, so a source added earlier in
                // another spelling of the same path still counts as known and is not added twice.
                const bool known = std::any_of(config.customSources.cbegin(), config.customSources.cend(), [&](const BackupSource &s) {
                    return QDir::cleanPath(Platform::localPath(s.url)) == path;
                });
                if (known) {
                    notice(QStringLiteral("Source already exists."));
                } else {
                    config.customSources.append(BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(path), true));
                    done(QStringLiteral("Added custom source: ") + safe(*typed));
                }
            } else {
                missingFolder(*typed);
            }
        }
        if (const auto typed = optionValue(args, QStringLiteral("--remove-source"))) {
            const QString path = CliText::absoluteCleanPath(*typed);
            // removeIf drops every stored source with that cleaned path, so duplicates all go at
            // once. The folder does not have to exist, so a deleted folder can still be removed.
            const qsizetype removed = config.customSources.removeIf(
                [&](const BackupSource &s) { return QDir::cleanPath(Platform::localPath(s.url)) == path; });
            if (removed > 0)
                done(QStringLiteral("Removed custom source: ") + safe(*typed));
            else
                notice(QStringLiteral("Source not found."));
        }
        if (const auto name = optionValue(args, QStringLiteral("--enable"))) {
            // Only names in kRecommendedFolderNames can be enabled, and a name that is already
            // enabled is not added again.
            if (!kRecommendedFolderNames.contains(*name)) {
                notice(QStringLiteral("Error: Unknown recommended folder '") + safe(*name) + QStringLiteral("'."));
            } else if (config.enabledRecommendedFolders.contains(*name)) {
                notice(QStringLiteral("Folder is already enabled."));
            } else {
                config.enabledRecommendedFolders.append(*name);
                done(QStringLiteral("Enabled recommended folder: ") + safe(*name));
            }
        }
        if (const auto name = optionValue(args, QStringLiteral("--disable"))) {
            // --disable does not check the allowed names: any enabled name is removed, but only
            // its first occurrence.
            const qsizetype at = config.enabledRecommendedFolders.indexOf(*name);
            if (at >= 0) {
                config.enabledRecommendedFolders.removeAt(at);
                done(QStringLiteral("Disabled recommended folder: ") + safe(*name));
            } else {
                notice(QStringLiteral("Folder was not enabled."));
            }
        }
        return changed;
    });

    // When the save failed the store has said why; what was not kept is not claimed, and the
    // status tells scripts that nothing was changed.
    for (const Line &line : std::as_const(lines)) {
        // After a failed save, lines that tell of a change are dropped, while errors and notices
        // are still printed.
        if (saved || !line.tellsOfChange)
            CliIO::print(line.text);
    }
    if (!saved)
        return SaveFailed;
    return Success;
}
