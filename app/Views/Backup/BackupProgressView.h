#pragma once

#include "Views/Backup/BackupProgressVM.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class ElidedLabel;
class QStackedLayout;
class QLabel;
class ProgressRing;
class QHBoxLayout;
class QVBoxLayout;

// Follows the backup that the engine runs, lets the user cancel it, and once the run has ended
// shows how it went with a way into the copied files and the full report. What it shows and
// does is its view model's; it builds the pages of the three modes and switches between them.
class BackupProgressView : public QWidget
{
    Q_OBJECT
public:
    // Takes `viewModel` over.
    explicit BackupProgressView(BackupProgressVM *viewModel, QWidget *parent = nullptr);

    BackupProgressVM *viewModel() const { return m_viewModel; }
    BackupProgressVM::Mode mode() const { return m_viewModel->mode(); }

private:
    void refresh();
    QWidget *buildRunning();
    QWidget *buildIdle();
    QWidget *statItem(const QString &value, const QString &label, const QString &icon, QLabel **valueLabel);
    QHBoxLayout *personalFilesRow(const QString &personalFiles);
    QHBoxLayout *finishedButtons(bool withReport);
    ElidedLabel *failureMessage();
    ElidedLabel *recordFailuresMessage();
    QHBoxLayout *finishedStats(const BackupReport &report);
    void rebuildFinished();

    BackupProgressVM *m_viewModel;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_idle = nullptr;
    QWidget *m_running = nullptr;
    QWidget *m_finished = nullptr;
    QVBoxLayout *m_finishedLayout = nullptr;

    ProgressRing *m_ring = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_headline = nullptr;
    ElidedLabel *m_currentFile = nullptr;
    QLabel *m_copied = nullptr;
    QLabel *m_skipped = nullptr;
    QLabel *m_size = nullptr;
    QPointer<QLabel> m_unrecorded; // on the finished page, while the run is not recorded
};
