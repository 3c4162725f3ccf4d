#include "Views/Restore/SnapshotFolder.h"

#include "Services/BackupPlace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace SnapshotFolder {

QDateTime dateFromName(const QString &name)
{
    // The pattern takes exactly fifteen characters; anything longer or shorter is not a
    // snapshot, whatever a lenient parser would make of it.
    if (name.size() != 15)
        return {};
    QDateTime dt = QDateTime::fromString(name, QStringLiteral("yyyy-MM-dd-HHmm"));
    if (!dt.isValid())
        return {};
    dt.setTimeSpec(Qt::LocalTime);
    return dt;
}

Contents read(const QUrl &root)
{
    Contents out;
    const QString rootPath = root.toLocalFile();
    if (rootPath.isEmpty())
        return out;
    const QDir rootDir(rootPath);

    const QString latest = rootDir.filePath(BackupPlace::latestName());
    if (QFileInfo::exists(latest))
        out.latestURL = QUrl::fromLocalFile(latest);

    const QDir snapshots(rootDir.filePath(QStringLiteral("Snapshots")));
    if (!snapshots.exists())
        return out;
    // Hidden entries are skipped by the listing; only folders can be snapshots.
    const QFileInfoList entries =
        snapshots.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QDateTime date = dateFromName(entry.fileName());
        if (date.isValid())
            out.snapshots.append({date, QUrl::fromLocalFile(entry.absoluteFilePath())});
    }
    std::stable_sort(out.snapshots.begin(), out.snapshots.end(),
                     [](const Found &a, const Found &b) { return a.date > b.date; });
    return out;
}

}
