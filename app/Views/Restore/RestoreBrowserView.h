#pragma once

#include "Models/Models.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;
class RestoreBrowserVM;
class SnapshotListModel;
class SnapshotRowDelegate;

// Opens the per-machine folder of a backup and lists what can be restored from it: the latest
// copy and any dated snapshot folders. It only reads, and keeps nothing between visits. Its state
// and reading are the view model's; the snapshots are one list drawn by one row delegate.
class RestoreBrowserView : public QWidget
{
    Q_OBJECT
public:
    explicit RestoreBrowserView(QWidget *parent = nullptr);

    RestoreBrowserVM *viewModel() const { return m_viewModel; }
    QListView *snapshotList() const { return m_list; }
    SnapshotListModel *snapshotModel() const { return m_model; }

    std::optional<QUrl> chosenBackupRoot() const;
    const QList<BackupSnapshot> &snapshots() const;
    std::optional<QUrl> latestURL() const;

private:
    void showRoot();
    void showSnapshots();
    void fitListHeight();
    void openFolder(const QUrl &url);

    RestoreBrowserVM *m_viewModel = nullptr;
    SnapshotListModel *m_model = nullptr;
    SnapshotRowDelegate *m_delegate = nullptr;
    QVBoxLayout *m_rootArea = nullptr;
    QWidget *m_snapshotSection = nullptr;
    QLabel *m_snapshotTitle = nullptr;
    QListView *m_list = nullptr;
    QPushButton *m_openBackupFolder = nullptr;
};
