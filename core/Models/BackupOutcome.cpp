#include "Models/BackupOutcome.h"

BackupOutcome::Kind BackupOutcome::of(const BackupReport &report)
{
    // The notice is matched anywhere in the list: a report from before it went last still reads.
    if (report.errors.contains(cancelledText()))
        return Kind::cancelled;
    return report.errors.isEmpty() ? Kind::completed : Kind::completedWithWarnings;
}

BackupOutcome::Kind BackupOutcome::of(const std::optional<BackupReport> &report)
{
    return report ? of(*report) : Kind::failed;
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
