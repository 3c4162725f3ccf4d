#include "Services/FolderSizeService.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/DeepSizeWalk.h"
#include "Platform/PathText.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderSizeNode::FolderSizeNode(const QString &name, const QUrl &url, qint64 totalBytes, bool isDirectory)
    : id(QUuid::createUuid()), name(name), url(url), totalBytes(totalBytes), isDirectory(isDirectory)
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
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {};
    const int fd = dirfd(dir);
    const QString prefix = folder == u"/" ? folder : folder + u'/';

    QList<FolderSizeNode> nodes;
    while (dirent *entry = readdir(dir)) {
        const char *raw = entry->d_name;
        if (raw[0] == '.') // hidden, and "." and ".."
            continue;
        const QString name = QFile::decodeName(raw);
        const QString path = prefix + name;
        struct stat st;
        if (fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            nodes.append(FolderSizeNode(name, QUrl::fromLocalFile(path), 0, false));
            continue;
        }
        if (S_ISLNK(st.st_mode))
            continue;
        if (S_ISDIR(st.st_mode))
            nodes.append(FolderSizeNode(name, QUrl::fromLocalFile(path), recursiveSize(path), true));
        else
            nodes.append(FolderSizeNode(name, QUrl::fromLocalFile(path), S_ISREG(st.st_mode) ? qint64(st.st_size) : 0, false));
    }
    closedir(dir);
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
