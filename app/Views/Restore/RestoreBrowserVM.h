#pragma once

#include "Models/Models.h"
#include "State/LatestRequest.h"
#include "Views/Restore/SnapshotFolder.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// What the restore browser shows and does, without a widget: the backup folder opened, its
// latest copy and its dated snapshots, newest first. Reading a backup folder (often on an
// external or network drive) runs off the main thread; the folder, the latest copy and the
// snapshots change together once the read is done, and of two reads the later request wins.
class RestoreBrowserVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QUrl> chosenBackupRoot READ chosenBackupRoot NOTIFY chosenBackupRootChanged)
    Q_PROPERTY(std::optional<QUrl> latestURL READ latestURL NOTIFY latestURLChanged)
    Q_PROPERTY(QList<BackupSnapshot> snapshots READ snapshots NOTIFY snapshotsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // Reads a backup's per-machine folder; the default reads it on the global thread pool.
    using Provider = std::function<QFuture<SnapshotFolder::Contents>(const QUrl &root)>;

    explicit RestoreBrowserVM(QObject *parent = nullptr);

    const std::optional<QUrl> &chosenBackupRoot() const { return m_chosenBackupRoot; }
    const std::optional<QUrl> &latestURL() const { return m_latestURL; }
    const QList<BackupSnapshot> &snapshots() const { return m_snapshots; }
    bool isLoading() const { return m_isLoading; }

    // Replaces the reading (tests); an empty provider restores the default.
    void setProvider(Provider provider);

    // Lets the user choose a backup folder (through the dialog provider) and reads it; a
    // cancelled panel changes nothing.
    void pickBackupFolder();
    // Reads the folder and shows it once read.
    void loadSnapshots(const QUrl &root);

signals:
    void changed();
    void chosenBackupRootChanged();
    void latestURLChanged();
    void snapshotsChanged();
    void isLoadingChanged();

private:
    void show(const QUrl &root, const SnapshotFolder::Contents &contents);
    void setLoading(bool loading);

    Provider m_provider;
    LatestRequest m_reads;
    std::optional<QUrl> m_chosenBackupRoot;
    std::optional<QUrl> m_latestURL;
    QList<BackupSnapshot> m_snapshots;
    bool m_isLoading = false;
};
