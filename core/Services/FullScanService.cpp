/*
 * Builds a FullScanReport on a worker thread by running the junk scan, the health score and, only
 * when no cached application list is given, the application scan one after another, then turning
 * their results into ScanFindings. Each fact comes from a Sources function when one is set and
 * from the real scanner or clock otherwise. The findings are at most five junk categories, at most
 * five rarely used applications, one backup finding and a disk finding once the disk is over 70%
 * full. They are sorted by severity, then by size.
 */
#include "Services/FullScanService.h"

#include "Platform/System/Clock.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/AppScanner.h"
#include "Services/HealthScoreService.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Junk severity thresholds: a category over 1 GiB is high, one over 100 MiB is medium, anything
// else is low. Both tests are strict, so exactly 1 GiB is medium.
constexpr qint64 kGiB = 1073741824;
constexpr qint64 kHundredMiB = 104857600;
// Caps that keep the report short: five junk categories and five applications at most.
constexpr int kMaxJunkFindings = 5;
constexpr int kMaxAppFindings = 5;

// Screen names handed to navigateTo, so a finding's action opens that screen.
const QString kJunkScreen = QStringLiteral("Junk Cleaner");
const QString kAppsScreen = QStringLiteral("App Manager");
const QString kDashboardScreen = QStringLiteral("Dashboard");
const QString kStorageScreen = QStringLiteral("Storage Browser");

// The scan waits on the application scanner's future; a pool of its own keeps that wait from
// holding a thread that the scanners themselves may need.
QThreadPool &fullScanPool()
{
    // Created once, on first use, and kept for the life of the process. Two threads let a waiting
    // scan run beside one other task.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

}

QFuture<FullScanReport> FullScanService::scan(const std::optional<QDateTime> &lastBackupTime,
                                              const QList<AppInfo> &cachedApps)
{
    return scan(lastBackupTime, cachedApps, Sources{});
}

QFuture<FullScanReport> FullScanService::scan(const std::optional<QDateTime> &lastBackupTime,
                                              const QList<AppInfo> &cachedApps, const Sources &sources)
{
    // Arguments are captured by value, so the future does not depend on how long the caller's
    // objects live.
    return QtConcurrent::run(&fullScanPool(), [lastBackupTime, cachedApps, sources] {
        return scanSync(lastBackupTime, cachedApps, sources);
    });
}

FullScanReport FullScanService::scanSync(const std::optional<QDateTime> &lastBackupTime,
                                         const QList<AppInfo> &cachedApps, const Sources &sources)
{
    // Read twice: once for the backup's age and once for the report's own time.
    const auto clock = sources.now ? sources.now : [] { return Platform::Clock::now(); };

    const QList<JunkCategory> junk = sources.junkScan ? sources.junkScan() : JunkScanner::scanSync();
    const HealthScore health = sources.healthScore ? sources.healthScore(lastBackupTime)
                                                   : HealthScoreService::computeSync(lastBackupTime);
    QList<AppInfo> apps = cachedApps;
    // AppScanner::scan().result() blocks this worker until the application scan ends. This is the
    // wait the private pool exists for.
    if (apps.isEmpty())
        apps = sources.appScan ? sources.appScan() : AppScanner::scan().result();

    QList<ScanFinding> findings;
    // Takes the first five categories. The default scan returns them largest first, so these are
    // the five largest. For example, 2 GiB is high and 500 MiB is medium.
    for (const JunkCategory &category : junk.mid(0, kMaxJunkFindings)) {
        const qint64 total = category.totalBytes();
        const auto severity = total > kGiB          ? ScanFinding::Severity::high
                              : total > kHundredMiB ? ScanFinding::Severity::medium
                                                    : ScanFinding::Severity::low;
        findings << ScanFinding(ScanFinding::Category::junk, category.title,
                                QString::number(category.items.size()) + QStringLiteral(" items taking up ")
                                    + Platform::formatByteCount(total),
                                total, ScanFinding::Action::navigateTo(kJunkScreen), severity);
    }

    int appFindings = 0;
    for (const AppInfo &app : apps) {
        if (appFindings >= kMaxAppFindings)
            break;
        // Rarely used means forgotten, or an unknown category that was never launched. These
        // findings carry size 0, so they sort after sized findings of the same severity.
        const bool rarelyUsed = app.usageCategory() == AppInfo::UsageCategory::forgotten
                                || (app.usageCategory() == AppInfo::UsageCategory::unknown && app.useCount() == 0);
        if (!rarelyUsed)
            continue;
        findings << ScanFinding(ScanFinding::Category::apps, app.name(), app.usageDescription(), 0,
                                ScanFinding::Action::navigateTo(kAppsScreen), ScanFinding::Severity::low);
        ++appFindings;
    }

    const QDateTime now = clock();
    findings << backupFinding(lastBackupTime, now);

    // Skipped when the disk size is unknown (0). For example, 880 GB used of 1000 GB gives 0.88,
    // titled "Disk is 88% full" with high severity. At 0.8 it would be medium. The percent is
    // truncated, not rounded.
    if (health.diskTotalBytes() > 0) {
        const double fraction = double(health.diskUsedBytes()) / double(health.diskTotalBytes());
        if (fraction > 0.7) {
            const qint64 percent = qint64(100.0 * fraction);
            findings << ScanFinding(ScanFinding::Category::storage, QStringLiteral("Disk is %1% full").arg(percent),
                                    Platform::formatByteCount(health.diskUsedBytes()) + QStringLiteral(" used of ")
                                        + Platform::formatByteCount(health.diskTotalBytes()),
                                    health.diskUsedBytes(), ScanFinding::Action::navigateTo(kStorageScreen),
                                    fraction > 0.85 ? ScanFinding::Severity::high : ScanFinding::Severity::medium);
        }
    }

    // The greater severity value comes first, then the larger size. Being stable, the sort keeps
    // equal findings in the order they were added: junk, apps, backup, disk.
    std::stable_sort(findings.begin(), findings.end(), [](const ScanFinding &a, const ScanFinding &b) {
        if (a.severity() != b.severity())
            return a.severity() > b.severity();
        return a.sizeBytes() > b.sizeBytes();
    });

    // A file with names in several categories counts once.
    return FullScanReport(clock(), findings, JunkScanner::totalBytes(junk), health);
}

ScanFinding FullScanService::backupFinding(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now)
{
    const auto make = [](const QString &title, const QString &detail, ScanFinding::Severity severity) {
        return ScanFinding(ScanFinding::Category::backup, title, detail, 0,
                           ScanFinding::Action::navigateTo(kDashboardScreen), severity);
    };
    if (!lastBackupTime)
        return make(QStringLiteral("No backup on record"), QStringLiteral("Your files have never been backed up."),
                    ScanFinding::Severity::high);
    // A backup stamped in the future (a clock set back) counts as one made today.
    const qint64 days = std::max<qint64>(0, lastBackupTime->secsTo(now) / 86400);
    if (days == 0)
        return make(QStringLiteral("Backup is current"), QStringLiteral("Last backed up today."),
                    ScanFinding::Severity::low);
    // One to three days is low. Four to fourteen days is overdue at medium, and fifteen or more is
    // high.
    if (days <= 3)
        return make(QStringLiteral("Backup is recent"),
                    QStringLiteral("Last backed up %1 day%2 ago.").arg(days).arg(days == 1 ? "" : "s"),
                    ScanFinding::Severity::low);
    return make(QStringLiteral("Backup overdue"),
                QStringLiteral("Last backed up %1 days ago. Consider backing up soon.").arg(days),
                days <= 14 ? ScanFinding::Severity::medium : ScanFinding::Severity::high);
}
