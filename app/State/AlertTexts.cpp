/*
 * Builds the dashboard's alerts and the titles and details of a run's activity entries from fixed
 * texts and BackupOutcome's words. The two tests recognise an alert by its title alone, so each
 * title they compare against must stay exactly as the builders make it, or earlier alerts of that
 * kind would no longer be found and replaced.
 */
#include "State/AlertTexts.h"

namespace AlertTexts {

namespace {
const QString kNotSavedTitle = QStringLiteral("Settings Not Saved");
}

RiskAlert noDestination()
{
    return RiskAlert(QStringLiteral("No Destination Selected"),
                     QStringLiteral("Go to Settings and choose a backup destination first."),
                     RiskAlert::Severity::high);
}

RiskAlert nothingToBackUp()
{
    return RiskAlert(QStringLiteral("Nothing to Back Up"),
                     QStringLiteral("Enable at least one folder in Protected Items."), RiskAlert::Severity::medium);
}

RiskAlert settingsUnreadable(const QString &reason, const QString &keptAs)
{
    // Joins the reason as a sentence: "Disk full" and "Disk full." both become "Disk full. ", so
    // the next sentence never follows a doubled or missing full stop.
    const QString sentence = reason + (reason.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". "));
    return RiskAlert(QStringLiteral("Settings Could Not Be Read"),
                     sentence + QStringLiteral("Sorvane started with its default settings; ")
                         + (keptAs.isEmpty() ? QStringLiteral("the file was left in place.")
                                             : QStringLiteral("the file was kept as %1.").arg(keptAs)),
                     RiskAlert::Severity::high);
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

QString runTitle(BackupOutcome::Kind outcome)
{
    return BackupOutcome::activityTitle(outcome);
}

std::optional<RiskAlert> runAlert(BackupOutcome::Kind outcome, const BackupReport &report)
{
    switch (outcome) {
    case BackupOutcome::Kind::completed:
        return std::nullopt;
    case BackupOutcome::Kind::failed:
        return failedRun(BackupOutcome::failureReason(report) + QStringLiteral(" View the report for details."));
    case BackupOutcome::Kind::completedWithWarnings: {
        // The skipped files are counted as the report lists them; a run whose warnings are of
        // other kinds (a link removed from the copy) skipped none, and says so.
        const qsizetype skipped = BackupOutcome::skippedItems(report).size();
        // Three skipped items in the report give "3 file(s) were skipped…"; none skipped but two
        // warnings give "2 warning(s)…".
        return RiskAlert(runTitle(outcome),
                         skipped > 0 ? QString::number(skipped)
                                           + QStringLiteral(" file(s) were skipped. View the report for details.")
                                     : QString::number(BackupOutcome::warningCount(report))
                                           + QStringLiteral(" warning(s). View the report for details."),
                         RiskAlert::Severity::medium);
    }
    case BackupOutcome::Kind::cancelled:
        return RiskAlert(runTitle(outcome), QStringLiteral("Not every file was copied. View the report for details."),
                         RiskAlert::Severity::medium);
    }
    // Reached only for a Kind value outside the listed enumerators, since each listed case
    // returns.
    return std::nullopt;
}

QString runDetail(const BackupReport &report)
{
    return BackupOutcome::activityDetail(report);
}

RiskAlert failedRun(const QString &reason)
{
    return RiskAlert(QStringLiteral("Backup failed"), reason, RiskAlert::Severity::high);
}

bool isRunAlert(const RiskAlert &alert)
{
    using Kind = BackupOutcome::Kind;
    // A run's alert carries one of the outcome titles runAlert() can give; completed is left out,
    // as it gives no alert.
    for (const Kind kind : {Kind::completedWithWarnings, Kind::cancelled, Kind::failed}) {
        if (alert.title == runTitle(kind))
            return true;
    }
    // failedRun()'s own title is checked too, since a failed run's alert carries it rather than
    // runTitle(failed) wherever the two differ.
    return alert.title == failedRun(QString()).title;
}

}
