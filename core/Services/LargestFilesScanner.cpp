/*
 * Turns the deep-size walk's largest files below a folder into LargeFileItem values, each with a
 * fresh id and a local-file URL. The URL overload converts to a local path and hands on to the
 * path overload, which does the work.
 */
#include "Services/LargestFilesScanner.h"

#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/DeepSizeWalk.h"

LargeFileItem::LargeFileItem(const QUrl &url, qint64 sizeBytes)
    : id(QUuid::createUuid())
    , url(url)
    , sizeBytes(sizeBytes)
{
}

QString LargeFileItem::name() const
{
    return url.fileName();
}

QString LargeFileItem::formattedSize() const
{
    return Platform::formatByteCount(sizeBytes);
}

QString LargeFileItem::ext() const
{
    // The extension comes from the URL's file name and is lower-cased, so "Photo.JPG" gives "jpg".
    return Platform::pathExtension(name()).toString().toLower();
}

QList<LargeFileItem> LargestFilesScanner::scan(const QUrl &root, qsizetype limit)
{
    return scan(root.toLocalFile(), limit);
}

QList<LargeFileItem> LargestFilesScanner::scan(const QString &rootPath, qsizetype limit)
{
    QList<LargeFileItem> items;
    // A limit below 1 returns the empty list before any walk starts.
    if (limit < 1)
        return items;
    const auto found = Platform::DeepSizeWalk::largestFiles(rootPath, limit);
    items.reserve(found.size());
    for (const auto &f : found)
        items.append(LargeFileItem(QUrl::fromLocalFile(f.path), f.size));
    return items;
}
