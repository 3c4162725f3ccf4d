#pragma once

#include "Models/Models.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The outcome of the check before a backup: an estimate, the destination's free space, and
// the problems found, blocking ones apart from the rest.
struct PreflightResult
{
    qint64 estimatedFileCount = 0;
    qint64 estimatedBytes = 0;
    qint64 destinationFreeSpace = 0; // 0 when it cannot be read
    // What the earlier copies of the files to copy take of the destination: each new copy gives
    // it back as it takes the earlier one's place, so it counts as available too.
    qint64 reusableSpace = 0;
    // The free space is known and, with what is given back, short of what the backup needs:
    // the one error the free space itself is the cause of.
    bool tooLittleSpace = false;
    QStringList errors;
    QStringList warnings;

    bool canProceed() const { return errors.isEmpty(); }
};

// Checks a destination and the enabled sources before a backup, modifying nothing. Blocks for
// the length of the file scan, so it belongs off the main thread.
class PreflightService
{
public:
    PreflightService() = delete;

    // `lastDrive`, the drive the last run wrote onto, lets the check tell a backup drive that
    // is not connected from the folder its mount leaves behind (BackupPlace::missingDriveError,
    // the rule the run goes by too).
    static PreflightResult run(const QList<BackupSource> &sources, const std::optional<BackupDestination> &destination,
                               const std::optional<RecordedDrive> &lastDrive = std::nullopt);

    // Room a backup of this many bytes asks for: the bytes plus a tenth of them, at least
    // 1,000,000,000 bytes more.
    static qint64 requiredSpace(qint64 estimatedBytes);

    // The "Not enough space" error when the free space is known and, with what the earlier
    // copies give back (`reusableBytes`), smaller than what the estimate requires; nothing
    // otherwise. A full destination (0 free) is known, not unknown.
    static std::optional<QString> spaceError(std::optional<qint64> freeSpace, qint64 estimatedBytes,
                                             qint64 reusableBytes = 0);

    // Whether path lies inside other, by whole path components.
    static bool isInside(const QString &path, const QString &other);
};

Q_DECLARE_METATYPE(PreflightResult)
