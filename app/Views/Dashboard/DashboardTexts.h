#pragma once

#include "Models/AppInfo.h"
#include "Models/HealthScore.h"
#include "Models/Models.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// What the dashboard says and in which colour, as plain functions of the state and of the
// current time (which the caller reads from Platform::Clock), so that every text and colour can
// be checked without drawing anything.
namespace DashboardTexts {

// "Good morning." 5–11, "Good afternoon." 12–16, "Good evening." 17–20, else "Working late?",
// by the hour of the clock's time zone.
QString greeting(const QDateTime &now);

// The first moment after `now` at which a text or colour of the dashboard may read otherwise:
// the next hour of the clock's day (the greeting) or the next whole day since the last backup
// (the Last Backup card and the health score's backup share), whichever comes first.
QDateTime nextChange(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now);
// Whole 24-hour periods since the last backup, 0 for one ahead of the clock; what the backup's
// texts and share go by.
qint64 daysSinceBackup(const QDateTime &lastBackupTime, const QDateTime &now);

// Health hero card (its colour is Ui::gradeColor's).
QString pointsText(qint64 points);                                        // "87 pts"
QString bandCaption(const QString &label, qint64 points, qint64 maximum); // "Backup  35/40"

// Storage card.
QString storageValue(const std::optional<HealthScore> &score);
QString storageSubtitle(const std::optional<HealthScore> &score);
QColor storageColor(const std::optional<HealthScore> &score);

// Last Backup card: whole 24-hour periods since the last backup ("Today" also for a time in
// the future), and green below 3 days, orange below 7, red beyond or without a backup.
QString backupValue(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now);
QColor backupColor(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now);
QString backupSubtitle(const std::optional<BackupReport> &lastReport);

// Junk card.
QString junkValue(const std::optional<HealthScore> &score);

// Apps card.
QString appsValue(bool isScanning, const QList<AppInfo> &apps);
QString appsSubtitle(bool isScanning, const QList<AppInfo> &apps);

// Protected-folders section.
QString moreFoldersLine(int enabledCount); // "+ 7 more folders"; empty for 3 or fewer
QString reportStatusLine(const BackupReport &report);
QString reportDetailLine(const BackupReport &report);

}
