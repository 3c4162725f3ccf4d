#pragma once

#include "Models/Models.h"

#include <QUrl>
#include <QUuid>

// A backup source or destination for a folder, with a fresh id.
inline BackupSource sourceAt(const QString &path, bool enabled = true)
{
    return BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(path), enabled);
}

inline BackupDestination destinationAt(const QString &path)
{
    return BackupDestination(QUuid::createUuid(), QUrl::fromLocalFile(path));
}
