/*
 * Rates the machine by turning three measured facts into points through step tables: backup age
 * (up to 40), how full the home volume is (up to 30) and the junk estimate (up to 30). The sum
 * picks a letter grade, and detailText turns the same facts into sentences. Each fact comes from a
 * Sources function, and computeSync fills any missing one from defaultSources. The junk estimate
 * goes through JunkScanner's library scan, so it matches what a clean would report.
 */
#include "Services/HealthScoreService.h"

#include "Platform/Mounts/DiskSpace.h"
#include "Platform/System/Clock.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Services/JunkScanner.h"
#include "Services/StoredKeptFolders.h"

#include <QStringList>
#include <QtConcurrent>

#include <cmath>

namespace {

constexpr double kBytesInGiB = 1073741824.0;
constexpr double kDaySeconds = 86400.0;

// Days since the backup, in floating point; a backup in the future (a clock set back) counts as
// one made just now.
double daysSince(const QDateTime &backup, const QDateTime &now)
{
    // Fractional days from milliseconds, so 36 hours gives 1.5.
    return std::max(0.0, double(backup.msecsTo(now)) / 1000.0 / kDaySeconds);
}

}

HealthScoreService::Sources HealthScoreService::defaultSources()
{
    Sources s;
    // The disk figures come from the volume holding the home folder. A missing answer becomes 0
    // through diskFigures.
    s.diskFigures = [] {
        const QString home = Platform::homeDirectory();
        return diskFigures(Platform::totalBytes(home), Platform::freeBytes(home));
    };
    s.junkEstimate = [] { return estimateJunkNow(); };
    s.now = [] { return Platform::Clock::now(); };
    return s;
}

HealthScoreService::DiskFigures HealthScoreService::diskFigures(std::optional<qint64> totalBytes,
                                                                std::optional<qint64> freeBytes)
{
    // An unknown total gives 0, which diskScore treats as unreadable. An unknown free space gives
    // 0 free, so used equals total.
    return DiskFigures{totalBytes.value_or(0), freeBytes.value_or(0)};
}

QFuture<HealthScore> HealthScoreService::compute(const std::optional<QDateTime> &lastBackupTime)
{
    return compute(lastBackupTime, defaultSources());
}

QFuture<HealthScore> HealthScoreService::compute(const std::optional<QDateTime> &lastBackupTime, const Sources &sources)
{
    return QtConcurrent::run([lastBackupTime, sources] { return computeSync(lastBackupTime, sources); });
}

HealthScore HealthScoreService::computeSync(const std::optional<QDateTime> &lastBackupTime, const Sources &given)
{
    // Building the defaults measures nothing: each source only runs when it is called below.
    const Sources defaults = defaultSources();
    const auto &diskFigures = given.diskFigures ? given.diskFigures : defaults.diskFigures;
    const auto &junkEstimate = given.junkEstimate ? given.junkEstimate : defaults.junkEstimate;
    const auto &clock = given.now ? given.now : defaults.now;

    const DiskFigures disk = diskFigures();
    const qint64 total = std::max<qint64>(0, disk.totalBytes);
    // Free space larger than total clamps used to 0. An unknown total forces used to 0.
    const qint64 used = total > 0 ? std::max<qint64>(0, total - disk.freeBytes) : 0;
    const qint64 junk = junkEstimate();
    const QDateTime now = clock();

    // For example, a backup 2 days old gives 35, a disk 60% used gives 24 and 0.3 GiB of junk
    // gives 25. The total is 84, a grade b, because an a needs more than 84.
    const qint64 backupPoints = backupScore(lastBackupTime, now);
    const qint64 diskPoints = diskScore(used, total);
    const qint64 junkPoints = junkScore(junk);
    const qint64 points = backupPoints + diskPoints + junkPoints;
    const HealthScore::Grade grade = gradeFor(points);
    return HealthScore(grade, points, detailText(junk, lastBackupTime, used, total, now), used, total, junk,
                       backupPoints, diskPoints, junkPoints);
}

qint64 HealthScoreService::backupScore(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now)
{
    if (!lastBackupTime)
        return 0;
    const double d = daysSince(*lastBackupTime, now);
    // Each step is a strict less-than: exactly 1 day old scores 35, not 40.
    if (d < 1)
        return 40;
    if (d < 3)
        return 35;
    if (d < 7)
        return 25;
    if (d < 14)
        return 15;
    if (d < 30)
        return 8;
    return 0;
}

qint64 HealthScoreService::diskScore(qint64 usedBytes, qint64 totalBytes)
{
    // An unreadable disk gets 15, half the maximum, rather than 0 or 30.
    if (totalBytes <= 0)
        return 15;
    const double f = double(usedBytes) / double(totalBytes);
    if (f < 0.50)
        return 30;
    if (f < 0.65)
        return 24;
    if (f < 0.75)
        return 18;
    if (f < 0.85)
        return 10;
    if (f < 0.92)
        return 4;
    return 0;
}

qint64 HealthScoreService::junkScore(qint64 junkBytes)
{
    // Junk is measured in GiB. Exactly 0.25 GiB falls in the second step and scores 25.
    const double g = double(junkBytes) / kBytesInGiB;
    if (g < 0.25)
        return 30;
    if (g < 0.5)
        return 25;
    if (g < 1)
        return 20;
    if (g < 2)
        return 14;
    if (g < 5)
        return 8;
    if (g < 10)
        return 3;
    return 0;
}

HealthScore::Grade HealthScoreService::gradeFor(qint64 points)
{
    // Grade a needs 85 points or more, b 70 to 84, c 55 to 69 and d 40 to 54. Anything lower is f.
    if (points > 84)
        return HealthScore::Grade::a;
    if (points >= 70)
        return HealthScore::Grade::b;
    if (points >= 55)
        return HealthScore::Grade::c;
    if (points >= 40)
        return HealthScore::Grade::d;
    return HealthScore::Grade::f;
}

QString HealthScoreService::detailText(qint64 junkBytes, const std::optional<QDateTime> &lastBackupTime,
                                       qint64 diskUsedBytes, qint64 diskTotalBytes, const QDateTime &now)
{
    QStringList sentences;
    if (!lastBackupTime) {
        sentences << QStringLiteral("No backup on record.");
    } else {
        // Truncated: 1.9 days reads "Backed up yesterday", and 6.9 days still reads as 6 days ago.
        const qint64 n = qint64(std::trunc(daysSince(*lastBackupTime, now)));
        if (n == 0)
            sentences << QStringLiteral("Backed up today.");
        else if (n == 1)
            sentences << QStringLiteral("Backed up yesterday.");
        else if (n <= 6)
            sentences << QStringLiteral("Last backup %1 days ago.").arg(n);
        else
            sentences << QStringLiteral("No backup in %1 days \u2014 consider backing up soon.").arg(n);
    }
    // Junk under 0.1 GiB is not mentioned at all.
    if (double(junkBytes) / kBytesInGiB >= 0.1)
        sentences << Platform::formatByteCount(junkBytes) + QStringLiteral(" of cached junk found.");
    if (diskTotalBytes > 0) {
        // Truncated percent. The warning starts at 85%, while the disk score already falls at 75%
        // and 85%.
        const qint64 p = qint64(std::trunc(double(diskUsedBytes) / double(diskTotalBytes) * 100.0));
        if (p > 84)
            sentences << QStringLiteral("Disk is %1% full \u2014 freeing space is recommended.").arg(p);
    }
    return sentences.join(u' ');
}

qint64 HealthScoreService::estimateJunk(const QString &home, const Platform::KeptFolders *keep)
{
    // Measured as the junk scan measures, so that what a clean would leave where it is (for a
    // mount, or for the guard) frees nothing here either, and a file with names in several of
    // these folders counts once.
    return JunkScanner::totalBytes(JunkScanner::scanLibraryJunkSync(home, keep));
}

qint64 HealthScoreService::estimateJunkNow(const std::optional<ProtectedFolders::Kept> &held)
{
    StoredKeptFolders kept;
    if (held)
        kept.alsoKeep([held] { return *held; });
    // While config.json cannot be read nothing is held, as in the clean's own totals.
    return estimateJunk(Platform::homeDirectory(), kept.now(nullptr));
}
