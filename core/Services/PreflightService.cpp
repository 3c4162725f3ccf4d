#include "Services/PreflightService.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/ByteSum.h"
#include "Platform/DiskSpace.h"
#include "Platform/InsideFolder.h"
#include "Platform/PathText.h"
#include "Platform/FileDescriptor.h"
#include "Services/BackupPlace.h"
#include "Services/BackupRunner.h"
#include "Services/FileScanner.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool canAccess(const QString &path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

}

qint64 PreflightService::requiredSpace(qint64 estimatedBytes)
{
    const qint64 tenth = qint64(double(estimatedBytes) / 10.0);
    return ByteSum::add(estimatedBytes, qMax(tenth, qint64(1000000000)));
}

std::optional<QString> PreflightService::spaceError(std::optional<qint64> freeSpace, qint64 estimatedBytes,
                                                    qint64 reusableBytes)
{
    const qint64 required = requiredSpace(estimatedBytes);
    if (!freeSpace)
        return std::nullopt;
    const qint64 available = ByteSum::add(qMax<qint64>(*freeSpace, 0), qMax<qint64>(reusableBytes, 0));
    if (available >= required)
        return std::nullopt;
    return QStringLiteral("Not enough space. Required: ~") + Platform::formatByteCount(required)
           + QStringLiteral(", Available: ") + Platform::formatByteCount(available) + QLatin1Char('.');
}

namespace {

// The folder under "Personal Files" where the last run left its copy of a source, opened without
// following a link anywhere below the destination; -1 when there is none.
Platform::FileDescriptor earlierCopyOf(int personalFilesFd, const QString &targetName)
{
    if (personalFilesFd < 0)
        return Platform::FileDescriptor();
    return Platform::FileDescriptor(::openat(personalFilesFd, QFile::encodeName(targetName).constData(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
}

}

bool PreflightService::isInside(const QString &path, const QString &other)
{
    if (other.endsWith(QLatin1Char('/')))
        return path.startsWith(other);
    return path.startsWith(other + QLatin1Char('/'));
}

PreflightResult PreflightService::run(const QList<BackupSource> &sources,
                                      const std::optional<BackupDestination> &destination,
                                      const std::optional<RecordedDrive> &lastDrive)
{
    PreflightResult result;
    if (!destination) {
        result.errors << QStringLiteral("No destination selected.");
        return result;
    }

    const QString destinationPath = Platform::localPath(destination->url);
    const BackupPlace place(destinationPath);
    // The destination folder as the run will open it, a link there followed: the user's pick.
    const Platform::FileDescriptor destinationFd(::open(QFile::encodeName(destinationPath).constData(),
                                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    bool driveMissing = false;
    if (QFileInfo(destinationPath).isDir()) {
        if (!canAccess(destinationPath, W_OK))
            result.errors << QStringLiteral("Destination folder is not writable.");
        if (const std::optional<QString> missing =
                destinationFd ? place.missingDriveError(destinationFd.get(), destination->id, lastDrive) : std::nullopt) {
            result.errors << *missing;
            driveMissing = true;
        }
    } else {
        result.errors << QStringLiteral("Destination folder does not exist or is not a directory.");
    }

    // The free space of a folder whose drive is not there is not the drive's: it is not told.
    const std::optional<qint64> free = Platform::freeBytes(destinationPath);
    if (driveMissing) {
    } else if (free) {
        result.destinationFreeSpace = *free;
    } else {
        result.warnings << QStringLiteral("Could not determine free space on destination.");
    }

    // A source that is the backup's own copy, reached through a link or a mount that shows it
    // elsewhere, would have every run copy the copy once more into itself.
    const Platform::InsideFolder insideDestination(destinationPath);
    // The run names each enabled source's folder under "Personal Files" among all the enabled
    // ones, those it will find missing included.
    QList<BackupSource> enabled;
    for (const BackupSource &source : sources) {
        if (source.isEnabled)
            enabled << source;
    }
    const QStringList targetNames = BackupRunner::targetFolderNames(enabled);
    QList<BackupSource> valid;
    QStringList validTargets;
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        const BackupSource &source = enabled.at(i);
        const QString path = Platform::localPath(source.url);
        const QString name = Platform::lastPathComponent(path);
        if (!QFileInfo::exists(path)) {
            result.warnings << QStringLiteral("Source folder missing: ") + name;
        } else if (!canAccess(path, R_OK)) {
            result.warnings << QStringLiteral("Source folder not readable: ") + name;
        } else if (path == QLatin1String("/System") || path == QLatin1String("/Library")
                   || path == QLatin1String("/")) {
            result.errors << QStringLiteral("Dangerous system folder selected: ") + path;
        } else if (destinationPath == path || isInside(destinationPath, path)) {
            result.errors << QStringLiteral("Destination is inside source folder ") + name
                                 + QStringLiteral(", causing an infinite loop.");
        } else if (isInside(path, destinationPath) || insideDestination.contains(path)) {
            result.errors << QStringLiteral("Source folder ") + name + QStringLiteral(" is already inside the destination.");
        } else {
            valid << source;
            validTargets << targetNames.at(i);
        }
    }

    if (valid.isEmpty()) {
        result.errors << QStringLiteral("No valid source folders selected.");
        return result;
    }

    // The count is what the run will count, item by item: the files it copies and the items it
    // passes over (a folder the skip rule leaves out, a pipe, a folder it cannot enter). The bytes
    // are those of what it copies.
    // The run writes each file into the earlier copy in place: the room the earlier copy of a
    // file takes comes back as its new copy lands, so it is looked at as the sources are walked.
    std::vector<Platform::FileDescriptor> earlierCopies;
    QList<int> earlierFds;
    if (!driveMissing) {
        const Platform::FileDescriptor personalFiles =
            BackupPlace::openBelow(destinationFd.get(), place.personalFilesRelative());
        for (const QString &target : validTargets) {
            earlierCopies.push_back(earlierCopyOf(personalFiles.get(), target));
            earlierFds << earlierCopies.back().get();
        }
    }
    const FileScanner::ScanResult scan = FileScanner::scan(valid, earlierFds);
    result.estimatedFileCount = scan.itemCount();
    result.estimatedBytes = scan.totalBytes;
    result.reusableSpace = scan.reusableBytes;

    if (!driveMissing) {
        if (const std::optional<QString> error = spaceError(free, scan.totalBytes, scan.reusableBytes)) {
            result.errors << *error;
            result.tooLittleSpace = true;
        }
    }
    return result;
}
