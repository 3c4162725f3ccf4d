#include "Models/BackupOutcome.h"

#include <algorithm>

namespace {

// Whether a problem of the run is an item of its folders that it could not copy, in the
// runner's words: a file whose copy failed ("Skip <name>: <reason>"; a pipe or device is left
// out on purpose, not failed), a folder of the copy that could not be made ("Dir error "), a
// source's own folder in the copy ("Cannot create ") and a folder that could not be read
// ("Cannot enumerate: "). The run's notices about its own tree and files are not.
bool isItemFailure(const QString &error)
{
    if (error.startsWith(u"Skip "))
        return !error.endsWith(u": Not a regular file");
    return error.startsWith(u"Dir error ") || error.startsWith(u"Cannot create ")
        || error.startsWith(u"Cannot enumerate: ");
}

qsizetype itemFailures(const BackupReport &report)
{
    return std::count_if(report.errors.cbegin(), report.errors.cend(), isItemFailure);
}

}

BackupOutcome::Kind BackupOutcome::of(const BackupReport &report)
{
    // The notice is matched anywhere in the list: a report from before it went last still reads.
    if (report.errors.contains(cancelledText()))
        return Kind::cancelled;
    // A run that backed up nothing at all while it had something to back up is no backup,
    // whatever else it managed to write.
    if (report.filesCopied == 0 && itemFailures(report) > 0)
        return Kind::failed;
    return report.errors.isEmpty() ? Kind::completed : Kind::completedWithWarnings;
}

BackupOutcome::Kind BackupOutcome::of(const std::optional<BackupReport> &report)
{
    return report ? of(*report) : Kind::failed;
}

bool BackupOutcome::countsAsBackup(Kind kind)
{
    return kind == Kind::completed || kind == Kind::completedWithWarnings;
}

QString BackupOutcome::failureReason(const BackupReport &report)
{
    const qsizetype failures = itemFailures(report);
    return failures == 1 ? QStringLiteral("No file was copied; 1 item could not be backed up.")
                         : QStringLiteral("No file was copied; %1 items could not be backed up.").arg(failures);
}

QString BackupOutcome::cancelledText() { return QStringLiteral("Backup cancelled: not every file was copied."); }

QString BackupOutcome::statusText(Kind kind)
{
    switch (kind) {
    case Kind::completed: return QStringLiteral("Completed");
    case Kind::completedWithWarnings: return QStringLiteral("Completed with Warnings");
    case Kind::cancelled: return QStringLiteral("Cancelled");
    case Kind::failed: return QStringLiteral("Failed");
    }
    return QString();
}

QString BackupOutcome::statusKey(Kind kind)
{
    switch (kind) {
    case Kind::completed: return QStringLiteral("completed");
    case Kind::completedWithWarnings: return QStringLiteral("completed_with_warnings");
    case Kind::cancelled: return QStringLiteral("cancelled");
    case Kind::failed: return QStringLiteral("failed");
    }
    return QString();
}

QString BackupOutcome::activityTitle(Kind kind)
{
    switch (kind) {
    case Kind::completed: return QStringLiteral("Backup completed");
    case Kind::completedWithWarnings: return QStringLiteral("Backup completed with warnings");
    case Kind::cancelled: return QStringLiteral("Backup cancelled");
    case Kind::failed: return QStringLiteral("Backup failed");
    }
    return QString();
}

QString BackupOutcome::activityDetail(const BackupReport &report)
{
    if (of(report) == Kind::failed)
        return failureReason(report);
    return QString::number(report.filesCopied) + QStringLiteral(" files \u00B7 ") + report.copiedSizeFormatted();
}

QString BackupOutcome::manifestFailurePrefix() { return QStringLiteral("Manifest write failed: "); }

QString BackupOutcome::reportFailurePrefix() { return QStringLiteral("Report write failed: "); }

QStringList BackupOutcome::recordFailures(const BackupReport &report)
{
    QStringList failures;
    for (const QString &error : report.errors) {
        if (error.startsWith(manifestFailurePrefix()) || error.startsWith(reportFailurePrefix()))
            failures << error;
    }
    return failures;
}
