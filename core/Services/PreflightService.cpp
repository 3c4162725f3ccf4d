#include "Services/PreflightService.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/ByteSum.h"
#include "Platform/DiskSpace.h"
#include "Platform/InsideFolder.h"
#include "Platform/PathText.h"
#include "Services/FileScanner.h"

#include <QFile>
#include <QFileInfo>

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

std::optional<QString> PreflightService::spaceError(std::optional<qint64> freeSpace, qint64 estimatedBytes)
{
    const qint64 required = requiredSpace(estimatedBytes);
    if (!freeSpace || *freeSpace >= required)
        return std::nullopt;
    return QStringLiteral("Not enough space. Required: ~") + Platform::formatByteCount(required)
           + QStringLiteral(", Available: ") + Platform::formatByteCount(qMax<qint64>(*freeSpace, 0))
           + QLatin1Char('.');
}

bool PreflightService::isInside(const QString &path, const QString &other)
{
    if (other.endsWith(QLatin1Char('/')))
        return path.startsWith(other);
    return path.startsWith(other + QLatin1Char('/'));
}

PreflightResult PreflightService::run(const QList<BackupSource> &sources,
                                      const std::optional<BackupDestination> &destination)
{
    PreflightResult result;
    if (!destination) {
        result.errors << QStringLiteral("No destination selected.");
        return result;
    }

    const QString destinationPath = Platform::localPath(destination->url);
    if (QFileInfo(destinationPath).isDir()) {
        if (!canAccess(destinationPath, W_OK))
            result.errors << QStringLiteral("Destination folder is not writable.");
    } else {
        result.errors << QStringLiteral("Destination folder does not exist or is not a directory.");
    }

    const std::optional<qint64> free = Platform::freeBytes(destinationPath);
    if (free) {
        result.destinationFreeSpace = *free;
    } else {
        result.warnings << QStringLiteral("Could not determine free space on destination.");
    }

    // A source that is the backup's own copy, reached through a link or a mount that shows it
    // elsewhere, would have every run copy the copy once more into itself.
    const Platform::InsideFolder insideDestination(destinationPath);
    QList<BackupSource> valid;
    for (const BackupSource &source : sources) {
        if (!source.isEnabled)
            continue;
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
        }
    }

    if (valid.isEmpty()) {
        result.errors << QStringLiteral("No valid source folders selected.");
        return result;
    }

    // The count is what the run will count, item by item: the files it copies and the items it
    // passes over (a folder the skip rule leaves out, a pipe, a folder it cannot enter). The bytes
    // are those of what it copies.
    const FileScanner::ScanResult scan = FileScanner::scan(valid);
    result.estimatedFileCount = scan.itemCount();
    result.estimatedBytes = scan.totalBytes;

    if (const std::optional<QString> error = spaceError(free, scan.totalBytes))
        result.errors << *error;
    return result;
}
