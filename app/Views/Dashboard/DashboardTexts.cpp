/*
 * Turns the dashboard's state and a given time into its strings and colours, keeping no state of
 * its own. Whole 24-hour periods come from daysSinceBackup, which both backupValue and nextChange
 * use, so the "Today" or "N days ago" text changes exactly when the alarm set from nextChange
 * rings. backupColor reads fractional days instead. Hours are read in Platform::Clock's time zone.
 * Some strings go through the view's translation context, while others are fixed literals.
 */
#include "Views/Dashboard/DashboardTexts.h"

#include "Models/BackupOutcome.h"
#include "Platform/System/Clock.h"
#include "Platform/Text/DateText.h"
#include "Platform/Theme.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace DashboardTexts {

namespace {
// Uses the "DashboardView" context, so these strings share the view's entries in the translation
// files.
QString tr(const char *text)
{
    return QCoreApplication::translate("DashboardView", text);
}
}

namespace {
// One 24-hour period in milliseconds. Days are counted in these elapsed periods, not in calendar
// dates: a backup at 23:00 read at 01:00 the next morning is still 0 days old.
constexpr qint64 kDayMsecs = 86400 * 1000;
}

QString greeting(const QDateTime &now)
{
    const int hour = now.toTimeZone(Platform::Clock::timeZone()).time().hour();
    // Hours 21 to 23 and 0 to 4 fall through to "Working late?".
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Good morning.");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("Good afternoon.");
    if (hour >= 17 && hour <= 20)
        return QStringLiteral("Good evening.");
    return QStringLiteral("Working late?");
}

qint64 daysSinceBackup(const QDateTime &lastBackupTime, const QDateTime &now)
{
    // Division truncates toward zero, so a backup 47 hours ago counts as 1 day. A backup 30 hours
    // in the future gives -1, which the max clamps to 0.
    return std::max<qint64>(0, lastBackupTime.msecsTo(now) / kDayMsecs);
}

QDateTime nextChange(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now)
{
    // Counted in the zone's own minutes, so that a zone half an hour off UTC changes its
    // greeting on its own hour.
    const QTime local = now.toTimeZone(Platform::Clock::timeZone()).time();
    // Example: at 14:37:12.500 local time, intoHour is (37*60+12)*1000+500 = 2232500 ms, so next
    // lands at 15:00:00 local time.
    const qint64 intoHour = (local.minute() * 60 + local.second()) * 1000 + local.msec();
    QDateTime next = now.addMSecs(3600 * 1000 - intoHour);
    if (lastBackupTime) {
        // The end of the current whole day since the backup. For a backup at 09:00 read at 20:00
        // two days later, days is 2 and nextDay is 72 hours after the backup, when "2 days ago"
        // becomes "3 days ago". For a backup in the future, days is 0 and nextDay falls 24 hours
        // after it.
        const QDateTime nextDay = lastBackupTime->addMSecs((daysSinceBackup(*lastBackupTime, now) + 1) * kDayMsecs);
        // The earlier of the hour and the day boundary wins, so neither change is missed.
        next = std::min(next, nextDay);
    }
    return next;
}

QString pointsText(qint64 points)
{
    return tr("%1 pts").arg(points);
}

QString bandCaption(const QString &label, qint64 points, qint64 maximum)
{
    return tr("%1  %2/%3").arg(label).arg(points).arg(maximum);
}

QString storageValue(const std::optional<HealthScore> &score)
{
    // Shows an em dash while no score has been computed yet.
    return score ? score->diskUsedFormatted() + QStringLiteral(" used") : QStringLiteral("\u2014");
}

QString storageSubtitle(const std::optional<HealthScore> &score)
{
    return score ? QStringLiteral("of ") + score->diskTotalFormatted() + QStringLiteral(" total")
                 : QStringLiteral("Scanning\u2026");
}

QColor storageColor(const std::optional<HealthScore> &score)
{
    // A zero total would divide by zero, so it falls through to the accent colour, the same as
    // having no score.
    if (score && score->diskTotalBytes() > 0) {
        // Example: 430 GB used of 500 GB is 0.86, which gives red. 400 of 500 is 0.8, which gives
        // orange. Exactly 0.7 stays in the accent colour.
        const double f = double(score->diskUsedBytes()) / double(score->diskTotalBytes());
        if (f > 0.85)
            return Theme::color(Theme::Color::red);
        if (f > 0.7)
            return Theme::color(Theme::Color::orange);
    }
    return Theme::color(Theme::Color::accent);
}

QString backupValue(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now)
{
    if (!lastBackupTime)
        return QStringLiteral("Never");
    // A time ahead of the clock (another machine's clock, a changed time zone) reads as today.
    const qint64 days = daysSinceBackup(*lastBackupTime, now);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    return QString::number(days) + QStringLiteral(" days ago");
}

QColor backupColor(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now)
{
    if (!lastBackupTime)
        return Theme::color(Theme::Color::red);
    // Uses fractional days, unlike backupValue. A backup 71 hours old reads "2 days ago" in green
    // and turns orange only at 72 hours. A time in the future gives negative days, which is green.
    const double days = double(lastBackupTime->msecsTo(now)) / 1000.0 / 86400.0;
    if (days < 3)
        return Theme::color(Theme::Color::green);
    if (days < 7)
        return Theme::color(Theme::Color::orange);
    return Theme::color(Theme::Color::red);
}

QString backupSubtitle(const std::optional<BackupReport> &lastReport)
{
    return lastReport ? QStringLiteral("Tap to view report") : QStringLiteral("No backup yet");
}

QString junkValue(const std::optional<HealthScore> &score)
{
    return score ? score->junkFormatted() : QStringLiteral("\u2014");
}

QString appsValue(bool isScanning, const QList<AppInfo> &apps)
{
    if (isScanning)
        return QStringLiteral("Scanning\u2026");
    if (apps.isEmpty())
        return QStringLiteral("\u2014");
    return QString::number(apps.size()) + QStringLiteral(" apps");
}

QString appsSubtitle(bool isScanning, const QList<AppInfo> &apps)
{
    if (isScanning)
        return QStringLiteral("Analysing usage\u2026");
    if (apps.isEmpty())
        return QStringLiteral("Tap to analyse");
    qsizetype rarely = 0;
    // Only apps in the forgotten usage category count as rarely used.
    for (const AppInfo &app : apps)
        if (app.usageCategory() == AppInfo::UsageCategory::forgotten)
            ++rarely;
    if (rarely == 0)
        return QStringLiteral("No cleanup recommended");
    // Example: 1 gives "1 rarely used app found", and 4 gives "4 rarely used apps found".
    return QString::number(rarely) + QStringLiteral(" rarely used app")
           + (rarely == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found");
}

QString moreFoldersLine(int enabledCount)
{
    // The first three folders are shown as rows. Example: 10 enabled folders give "+ 7 more
    // folders".
    if (enabledCount <= 3)
        return {};
    return tr("+ %1 more folders").arg(enabledCount - 3);
}

QString reportStatusLine(const BackupReport &report)
{
    switch (BackupOutcome::of(report)) {
    case BackupOutcome::Kind::cancelled:
        return tr("Last backup was cancelled");
    case BackupOutcome::Kind::completed:
        return tr("Last backup completed successfully");
    case BackupOutcome::Kind::failed:
        return tr("Last backup failed");
    case BackupOutcome::Kind::completedWithWarnings:
        // Warnings leave the switch and take the final return, which also covers any value the
        // switch does not name.
        break;
    }
    return tr("Last backup had warnings");
}

QString reportDetailLine(const BackupReport &report)
{
    // The two-argument arg fills %2 and %3 in a single pass, so a percent sign inside the size or
    // date text is not taken for a placeholder.
    return tr("%1 files \u00B7 %2 \u00B7 %3")
        .arg(report.filesCopied)
        .arg(report.copiedSizeFormatted(), Platform::DateText::mediumDateShortTime(report.timeShown()));
}

}
