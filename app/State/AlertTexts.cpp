#include "State/AlertTexts.h"

namespace AlertTexts {

namespace {
const QString kNotSavedTitle = QStringLiteral("Settings Not Saved");
}

RiskAlert noDestination()
{
    return RiskAlert(QStringLiteral("No Destination Selected"),
                     QStringLiteral("Go to Settings and choose a backup destination first."), RiskAlert::Severity::high);
}

RiskAlert nothingToBackUp()
{
    return RiskAlert(QStringLiteral("Nothing to Back Up"), QStringLiteral("Enable at least one folder in Protected Items."),
                     RiskAlert::Severity::medium);
}

RiskAlert settingsNotSaved(const QString &reason)
{
    return RiskAlert(kNotSavedTitle,
                     reason + (reason.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". "))
                         + QStringLiteral("The change is kept while Sorvane stays open."),
                     RiskAlert::Severity::high);
}

bool isSettingsNotSaved(const RiskAlert &alert)
{
    return alert.title == kNotSavedTitle;
}

RunEnd runEnd(const BackupReport &report, bool cancelled)
{
    if (cancelled)
        return RunEnd::cancelled;
    return report.errors.isEmpty() ? RunEnd::completed : RunEnd::completedWithWarnings;
}

QString runTitle(RunEnd end)
{
    switch (end) {
    case RunEnd::completed: return QStringLiteral("Backup completed");
    case RunEnd::completedWithWarnings: return QStringLiteral("Backup completed with warnings");
    case RunEnd::cancelled: return QStringLiteral("Backup cancelled");
    }
    return QString();
}

std::optional<RiskAlert> runAlert(RunEnd end, const BackupReport &report)
{
    switch (end) {
    case RunEnd::completed:
        return std::nullopt;
    case RunEnd::completedWithWarnings:
        return RiskAlert(runTitle(end),
                         QString::number(report.errors.size()) + QStringLiteral(" file(s) were skipped. View the report for details."),
                         RiskAlert::Severity::medium);
    case RunEnd::cancelled:
        return RiskAlert(runTitle(end), QStringLiteral("Not every file was copied. View the report for details."),
                         RiskAlert::Severity::medium);
    }
    return std::nullopt;
}

QString runDetail(const BackupReport &report)
{
    return QString::number(report.filesCopied) + QStringLiteral(" files \u00B7 ") + report.copiedSizeFormatted();
}

RiskAlert failedRun(const QString &reason)
{
    return RiskAlert(QStringLiteral("Backup failed"), reason, RiskAlert::Severity::high);
}

}
