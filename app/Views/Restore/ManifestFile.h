#pragma once

#include "Models/BackupManifest.h"

#include <QString>
#include <QStringList>

#include <optional>

// Reading a recovery manifest that the user picked. The file may come from any disk, so it is
// bounded in size and its texts are only ever shown as plain text.
namespace ManifestFile {

constexpr qint64 kMaximumBytes = 10 * 1000 * 1000;

struct Loaded
{
    std::optional<BackupManifest> manifest;
    QString error; // "Could not read manifest: " and the reason, when manifest is absent
};

Loaded load(const QString &path);

// The dotfile entries in ascending order of their names (plain comparison, not locale-aware).
QList<QPair<QString, bool>> sortedDotfiles(const BackupManifest &manifest);
// The first 20 application names in stored order, each as one line shows it, joined by "  ·  ".
QString appsLine(const QStringList &apps);

}
