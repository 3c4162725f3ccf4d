#pragma once

#include "Models/AppInfo.h"
#include "Models/HealthScore.h"
#include "Models/ScanResult.h"
#include "Services/JunkScanner.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <functional>
#include <optional>

// Gathers in one report what needs attention: the biggest junk categories, rarely used
// applications, the backup's age and how full the disk is, with the health score and the
// total size the junk cleaner could reclaim.
class FullScanService
{
public:
    FullScanService() = delete;

    // Where the scan gets its facts; the defaults run the real scanners and read the clock.
    // A source left empty falls back to its default.
    struct Sources
    {
        std::function<QList<JunkCategory>()> junkScan;
        std::function<HealthScore(const std::optional<QDateTime> &lastBackupTime)> healthScore;
        std::function<QList<AppInfo>()> appScan;
        std::function<QDateTime()> now;
    };

    // Runs off the calling thread and never fails. The junk scan, the health score and (only
    // when `cachedApps` is empty) the application scan run one after the other, never at once.
    static QFuture<FullScanReport> scan(const std::optional<QDateTime> &lastBackupTime,
                                        const QList<AppInfo> &cachedApps);
    static QFuture<FullScanReport> scan(const std::optional<QDateTime> &lastBackupTime,
                                        const QList<AppInfo> &cachedApps, const Sources &sources);
    // The same on the calling thread.
    static FullScanReport scanSync(const std::optional<QDateTime> &lastBackupTime, const QList<AppInfo> &cachedApps,
                                   const Sources &sources = {});

    // The one finding about the backup's age.
    static ScanFinding backupFinding(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now);
};
