#pragma once

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <optional>

// What a backup's per-machine folder offers to restore from: its latest copy and its dated
// snapshot folders. Reading costs one existence test and one listing of a single folder.
namespace SnapshotFolder {

struct Found
{
    QDateTime date;
    QUrl folderURL;
};

struct Contents
{
    std::optional<QUrl> latestURL;
    QList<Found> snapshots; // latest date first
};

// The fixed name pattern of a snapshot folder, read in the local time zone.
QDateTime dateFromName(const QString &name);

Contents read(const QUrl &root);

}
