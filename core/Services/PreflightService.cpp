#include "Services/PreflightService.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Folders/InsideFolder.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/BackupPlace.h"
#include "Services/CopyFolderNames.h"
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

namespace {

// What the destination step learns that the later steps go by.
struct DestinationCheck
{
    // The destination folder as the run will open it, a link there followed: the user's pick.
    Platform::FileDescriptor fd;
    bool driveMissing = false;
    bool anotherDrive = false; // one not the last backup's stands there instead (driveMissing too)
    std::optional<qint64> free;
};

DestinationCheck checkDestination(const QString &destinationPath, const BackupPlace &place,
                                  const BackupDestination &destination, const std::optional<RecordedDrive> &lastDrive,
                                  PreflightResult &result)
{
    DestinationCheck check;
    check.fd = Platform::FileDescriptor(
        ::open(QFile::encodeName(destinationPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (QFileInfo(destinationPath).isDir()) {
        if (!canAccess(destinationPath, W_OK))
            result.errors << QStringLiteral("Destination folder is not writable.");
        if (const std::optional<QString> missing =
                check.fd ? place.missingDriveError(check.fd.get(), destination.id, lastDrive) : std::nullopt) {
            result.errors << *missing;
            check.driveMissing = true;
            check.anotherDrive = place.anotherDriveIsThere(check.fd.get());
        }
    } else {
        result.errors << QStringLiteral("Destination folder does not exist or is not a directory.");
    }

    check.free = Platform::freeBytes(destinationPath);
    // The free space of a folder whose drive is not there is not the drive's: it is not told.
    // Another drive there is measured: the user who takes it in turn needs its room.
    if (check.driveMissing && !check.anotherDrive)
        return check;
    if (check.free)
        result.destinationFreeSpace = *check.free;
    else
        result.warnings << QStringLiteral("Could not determine free space on destination.");
    return check;
}

// The enabled sources a backup can copy, each with the name of its folder under "Personal Files".
struct ValidSources
{
    QList<BackupSource> sources;
    QStringList targets;
};

ValidSources checkSources(const QList<BackupSource> &sources, const QString &destinationPath,
                          const DestinationCheck &destination, const BackupPlace &place, PreflightResult &result)
{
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
    // As the run names them: a folder that holds another source's copy is not this one's.
    const CopyFolderNames::Record held =
        destination.fd && !destination.driveMissing
            ? CopyFolderNames::read(destination.fd.get(), place.latestRelative(), place.personalFilesRelative()).held
            : CopyFolderNames::Record();
    const QStringList targetNames = CopyFolderNames::assign(enabled, held).names;
    ValidSources valid;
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
        } else if (destinationPath == path || PreflightService::isInside(destinationPath, path)) {
            result.errors << QStringLiteral("Destination is inside source folder ") + name
                                 + QStringLiteral(", causing an infinite loop.");
        } else if (PreflightService::isInside(path, destinationPath) || insideDestination.contains(path)) {
            result.errors << QStringLiteral("Source folder ") + name
                                 + QStringLiteral(" is already inside the destination.");
        } else {
            valid.sources << source;
            valid.targets << targetNames.at(i);
        }
    }
    return valid;
}

void estimateAndCheckSpace(const ValidSources &valid, const DestinationCheck &destination, const BackupPlace &place,
                           PreflightResult &result)
{
    // The count is what the run will count, item by item: the files it copies and the items it
    // passes over (a folder the skip rule leaves out, a pipe, a folder it cannot enter). The bytes
    // are those of what it copies.
    // The run writes each file into the earlier copy in place: the room the earlier copy of a
    // file takes comes back as its new copy lands, so it is looked at as the sources are walked.
    std::vector<Platform::FileDescriptor> earlierCopies;
    QList<int> earlierFds;
    if (!destination.driveMissing) {
        const Platform::FileDescriptor personalFiles =
            BackupPlace::openBelow(destination.fd.get(), place.personalFilesRelative());
        for (const QString &target : valid.targets) {
            earlierCopies.push_back(earlierCopyOf(personalFiles.get(), target));
            earlierFds << earlierCopies.back().get();
        }
    }
    const FileScanner::ScanResult scan = FileScanner::scan(valid.sources, earlierFds);
    result.estimatedFileCount = scan.itemCount();
    result.estimatedBytes = scan.totalBytes;
    result.reusableSpace = scan.reusableBytes;

    if (!destination.driveMissing) {
        if (const std::optional<QString> error =
                PreflightService::spaceError(destination.free, scan.totalBytes, scan.reusableBytes)) {
            result.errors << *error;
            result.tooLittleSpace = true;
        }
    }
}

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
    const DestinationCheck destinationCheck = checkDestination(destinationPath, place, *destination, lastDrive, result);

    const ValidSources valid = checkSources(sources, destinationPath, destinationCheck, place, result);
    if (valid.sources.isEmpty()) {
        result.errors << QStringLiteral("No valid source folders selected.");
        return result;
    }

    estimateAndCheckSpace(valid, destinationCheck, place, result);
    return result;
}
