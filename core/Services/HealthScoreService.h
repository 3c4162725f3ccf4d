#pragma once

#include "Models/HealthScore.h"
#include "Models/ProtectedFolders.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Platform {
class KeptFolders;
}

// Rates the Mac from 0 to 100 points with a letter grade: backup age (up to 40 points), how
// full the home folder's volume is (up to 30) and how much cache, log and build data lies in
// the home Library folder (up to 30). Keeps no state; every call measures afresh.
class HealthScoreService
{
public:
    HealthScoreService() = delete;

    struct DiskFigures
    {
        qint64 totalBytes = 0; // 0 when the volume's size cannot be read
        qint64 freeBytes = 0;
    };
    // The figures from what the volume answered: an unanswered size gives 0 (not readable), an
    // unanswered free space counts as none free, so the whole volume counts as used.
    static DiskFigures diskFigures(std::optional<qint64> totalBytes, std::optional<qint64> freeBytes);

    // Where a computation gets its facts; the defaults read the real disk and clock, tests
    // hand in their own.
    struct Sources
    {
        std::function<DiskFigures()> diskFigures;
        std::function<qint64()> junkEstimate;
        std::function<QDateTime()> now;
    };
    static Sources defaultSources();

    // Runs off the calling thread and never fails.
    static QFuture<HealthScore> compute(const std::optional<QDateTime> &lastBackupTime);
    static QFuture<HealthScore> compute(const std::optional<QDateTime> &lastBackupTime, const Sources &sources);
    // The same on the calling thread; a missing source falls back to its default.
    static HealthScore computeSync(const std::optional<QDateTime> &lastBackupTime, const Sources &sources = {});

    // The rules, one table each.
    static qint64 backupScore(const std::optional<QDateTime> &lastBackupTime, const QDateTime &now);
    static qint64 diskScore(qint64 usedBytes, qint64 totalBytes);
    static qint64 junkScore(qint64 junkBytes);
    static HealthScore::Grade gradeFor(qint64 points);
    static QString detailText(qint64 junkBytes, const std::optional<QDateTime> &lastBackupTime, qint64 diskUsedBytes,
                              qint64 diskTotalBytes, const QDateTime &now);

    // Caches, Logs, Xcode's DerivedData and Archives under home + "/Library", measured as the
    // junk scanner measures them (JunkScanner::scanLibraryJunkSync); missing folders add
    // nothing. What a clean would leave where it is frees nothing: an item the guard keeps for
    // a mount, and with `keep` given, one that it keeps.
    static qint64 estimateJunk(const QString &home, const Platform::KeptFolders *keep = nullptr);
    // The estimate of the current home folder, less what the guard keeps as config.json names it
    // now, and `held` (the window's own folders) besides: the default junk estimate.
    static qint64 estimateJunkNow(const std::optional<ProtectedFolders::Kept> &held = std::nullopt);
};
