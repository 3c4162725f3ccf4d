#include "Services/FolderSizeService.h"

#include "Platform/Files/OpenFolder.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/FolderListing.h"

#include <QFileInfo>

#include <algorithm>

FolderSizeNode::FolderSizeNode(const QString &name, const QUrl &url, qint64 totalBytes, bool isDirectory)
    : id(QUuid::createUuid())
    , name(name)
    , url(url)
    , totalBytes(totalBytes)
    , isDirectory(isDirectory)
{
}

QString FolderSizeNode::formattedSize() const
{
    return Platform::formatByteCount(totalBytes);
}

double FolderSizeNode::fraction(qint64 total) const
{
    if (total <= 0)
        return 0.0;
    return std::min(1.0, double(totalBytes) / double(total));
}

QList<FolderSizeNode> FolderSizeService::scanLevel(const QUrl &url)
{
    return scanLevel(url.toLocalFile());
}

QList<FolderSizeNode> FolderSizeService::scanLevel(const QString &folderPath)
{
    const QString folder = Platform::withoutTrailingSlashes(folderPath);
    // Listing /proc would offer /proc/kcore as a 128 TiB file.
    if (folder.isEmpty() || Platform::DeepSizeWalk::isOnVirtualFileSystem(folder))
        return {};
    // The level the user opened may be reached through a link (a shortcut to a Desktop kept in
    // a cloud folder): it is taken for the folder it names, once, and shown under the path it
    // was opened by. Its own entries are never followed: links are left out.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return {};
    const QString prefix = folder == u"/" ? folder : folder + u'/';

    const Platform::OpenFolder opened(real);
    QList<Platform::FolderEntry> entries = Platform::listFolder(opened);
    entries.removeIf([](const Platform::FolderEntry &entry) { return Platform::isHiddenName(entry.name); });
    // Every subfolder in one walk, each with its own total: a level of many small folders
    // would otherwise start a walk per folder.
    const QList<qint64> sizes = Platform::DeepSizeWalk::entrySizes(opened, real, entries);

    QList<FolderSizeNode> nodes;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Platform::FolderEntry &entry = entries.at(i);
        const QUrl url = QUrl::fromLocalFile(prefix + entry.name);
        switch (entry.type) {
        case Platform::EntryType::link:
            break;
        case Platform::EntryType::folder:
            nodes.append(FolderSizeNode(entry.name, url, sizes.at(i), true));
            break;
        case Platform::EntryType::file:
        case Platform::EntryType::other:
        case Platform::EntryType::unknown:
            nodes.append(FolderSizeNode(entry.name, url, sizes.at(i), false));
            break;
        }
    }
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const FolderSizeNode &a, const FolderSizeNode &b) { return a.totalBytes > b.totalBytes; });
    return nodes;
}

qint64 FolderSizeService::recursiveSize(const QUrl &url)
{
    return recursiveSize(url.toLocalFile());
}

qint64 FolderSizeService::recursiveSize(const QString &path)
{
    return Platform::DeepSizeWalk::totalSize(path);
}
