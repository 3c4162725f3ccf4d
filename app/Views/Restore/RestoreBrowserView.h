#pragma once

#include "Models/Models.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// Opens the per-machine folder of a backup and lists what can be restored from it: the latest
// copy and any dated snapshot folders. It only reads, and keeps nothing between visits.
class RestoreBrowserView : public QWidget
{
    Q_OBJECT
public:
    explicit RestoreBrowserView(QWidget *parent = nullptr);

    std::optional<QUrl> chosenBackupRoot() const { return m_chosenBackupRoot; }
    const QList<BackupSnapshot> &snapshots() const { return m_snapshots; }
    std::optional<QUrl> latestURL() const { return m_latestURL; }

    void pickBackupFolder();
    void loadSnapshots(const QUrl &root);

private:
    void rebuild();
    void openFolder(const QUrl &url);

    std::optional<QUrl> m_chosenBackupRoot;
    QList<BackupSnapshot> m_snapshots;
    std::optional<QUrl> m_latestURL;

    QVBoxLayout *m_body = nullptr;
};
