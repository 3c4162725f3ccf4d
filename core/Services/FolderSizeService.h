#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

// One entry directly inside a folder, with its total size.
struct FolderSizeNode
{
    FolderSizeNode() = default;
    FolderSizeNode(const QString &name, const QUrl &url, qint64 totalBytes, bool isDirectory);

    QUuid id;
    QString name;
    QUrl url;
    qint64 totalBytes = 0; // deep size for a folder, the file's own size otherwise
    bool isDirectory = false;

    QString formattedSize() const;
    // Share of `total`, between 0 and 1; 0 for a total of 0 or less.
    double fraction(qint64 total) const;
};

// Sizes of folders: one level at a time for the storage browser, and the deep size that every
// upkeep tool uses to measure a folder. Both block while they read the disk and never fail;
// what cannot be read counts 0.
class FolderSizeService
{
public:
    FolderSizeService() = delete;

    // The direct children of `url`, largest first (equal sizes in listing order). Hidden
    // entries and symbolic links are left out; folders carry their deep size. A `url` that is
    // a link is taken for the folder it names.
    static QList<FolderSizeNode> scanLevel(const QUrl &url);
    static QList<FolderSizeNode> scanLevel(const QString &folderPath);

    // Everything below the folder, by the rules of Platform::DeepSizeWalk: logical sizes of
    // regular files, hidden entries and package contents left out, links never followed.
    static qint64 recursiveSize(const QUrl &url);
    static qint64 recursiveSize(const QString &path);
};
