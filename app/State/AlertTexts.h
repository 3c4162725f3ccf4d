#pragma once

#include "Models/BackupOutcome.h"
#include "Models/Models.h"

#include <QString>

// The words of the dashboard's alerts and of the activity log's backup entries, in one place.
// They are data, kept as written: the activity log is shared with the command-line tool, so they
// are never passed through the text table.
namespace AlertTexts {

// "Backup Now" without a destination, or without a folder to back up.
RiskAlert noDestination();
RiskAlert nothingToBackUp();

// The configuration that could not be read at the start, with the store's reason and where the
// start's save kept the file (empty when it could not keep it).
RiskAlert settingsUnreadable(const QString &reason, const QString &keptAs);

// A change to the configuration that could not be saved, with the store's reason.
RiskAlert settingsNotSaved(const QString &reason);
bool isSettingsNotSaved(const RiskAlert &alert);

// The title of a finished run's activity entry, and of its alert where it has one.
QString runTitle(BackupOutcome::Kind outcome);
// The alert a finished run leaves on the dashboard; none for a clean run. A failed run's is
// failedRun()'s, with why it failed.
std::optional<RiskAlert> runAlert(BackupOutcome::Kind outcome, const BackupReport &report);
// The detail of the run's activity entry: files and size copied.
QString runDetail(const BackupReport &report);

// A run that ended without a report, with its reason.
RiskAlert failedRun(const QString &reason);

// Whether the alert is one a finished run left (runAlert() or failedRun()).
bool isRunAlert(const RiskAlert &alert);

}
