#pragma once

#include "Models/Models.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The one object through which a program runs a backup. It lives on the main thread and
// publishes the state of the current or last run; startBackup() hands the run to a worker
// thread, and every change the run makes reaches this object on the main thread, in the run's
// order. One run at a time.
class BackupEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(BackupProgress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(std::optional<BackupJob> currentJob READ currentJob NOTIFY currentJobChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY isCancelledChanged)
    Q_PROPERTY(std::optional<BackupReport> lastReport READ lastReport NOTIFY lastReportChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    explicit BackupEngine(QObject *parent = nullptr);
    // Destroying the engine during a run asks the run to stop and waits for it to wind down
    // (it still writes its manifest and reports); nothing of it reaches this object any more.
    ~BackupEngine() override;

    const BackupProgress &progress() const { return m_progress; }
    bool isRunning() const { return m_isRunning; }
    // The job of the run going on, or of the last run once it has ended; none before the first.
    // A screen names the run's folders from it, not from what was chosen since the run began.
    const std::optional<BackupJob> &currentJob() const { return m_currentJob; }
    bool isCancelled() const { return m_isCancelled; }
    const std::optional<BackupReport> &lastReport() const { return m_lastReport; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    // Main thread. Ignored while a run goes on; otherwise resets the published state and
    // starts the run on the worker thread.
    void startBackup(const BackupJob &job);
    // Main thread. Asks the run to stop before its next source or item.
    void cancel();
    // Tests only: how many changes may wait for the main thread before the run pauses for it
    // to catch up, for the runs started from now on. A small limit lets a test fill the queue
    // with a few dozen files instead of thousands.
    void setPendingLimitForTesting(size_t limit) { m_pendingLimit = limit; }

    // The state changes of a run, applied on the main thread. Only the runner calls these,
    // through its RunLink.
    void setRunning(bool running);
    void setLastError(const QString &error);
    // The run was stopped by a signal before it began (while it waited for another program):
    // it ends as cancelled, as one stopped by cancel() does, whichever of the two comes first.
    void setCancelled();
    void setLastReport(const BackupReport &report);
    void setTotalEstimate(qint64 count);
    void incrementCopied(qint64 size, const QString &name);
    void incrementSkipped();
    void appendError(const QString &error);
    // The file the run is copying now, named from its start.
    void setCurrentFile(const QString &name);
    // The run waits for the drive to store what it wrote (`bytesLeft` of it, -1 when unknown),
    // or no longer does.
    void setFinishing(bool finishing, qint64 bytesLeft);

    class Channel;

    // What the runner holds of the engine on its worker thread: every call queues one change
    // for the main thread (in order, without waiting for it), and the cancellation flag is read
    // directly. Stays safe to use after the engine is gone; the changes are then dropped.
    class RunLink
    {
    public:
        explicit RunLink(std::shared_ptr<Channel> channel);
        bool isCancelled() const;
        void setLastError(const QString &error);
        void setCancelled();
        void setRunning(bool running);
        void setTotalEstimate(qint64 count);
        void incrementCopied(qint64 size, const QString &name);
        void incrementSkipped();
        void appendError(const QString &error);
        void setCurrentFile(const QString &name);
        void setFinishing(bool finishing, qint64 bytesLeft);
        // The run's last step: the report, then isRunning false, in one main-thread step.
        void finish(const BackupReport &report);

    private:
        void post(std::function<void(BackupEngine &)> change);
        std::shared_ptr<Channel> m_channel;
    };

signals:
    // Sent before every change of any published value.
    void changed();
    // The engine's own progress, by reference. A receiver that keeps a copy of the whole value
    // (a queued connection does) holds a share of the run's error list, and the engine's next
    // error then copies all of it: keep the counters and the file name instead.
    void progressChanged(const BackupProgress &progress);
    void isRunningChanged(bool isRunning);
    void currentJobChanged(const std::optional<BackupJob> &currentJob);
    void isCancelledChanged(bool isCancelled);
    void lastReportChanged(const std::optional<BackupReport> &lastReport);
    void lastErrorChanged(const std::optional<QString> &lastError);

private:
    void writeProgress(const std::function<void(BackupProgress &)> &change);
    void writeRunning(bool value);
    void writeStart(const BackupJob &job);
    void writeCancelled(bool value);
    void writeLastReport(const std::optional<BackupReport> &value);
    void writeLastError(const std::optional<QString> &value);

    BackupProgress m_progress;
    bool m_isRunning = false;
    std::optional<BackupJob> m_currentJob;
    bool m_isCancelled = false;
    std::optional<BackupReport> m_lastReport;
    std::optional<QString> m_lastError;

    std::shared_ptr<Channel> m_channel; // of the latest accepted run
    size_t m_pendingLimit;
    QThreadPool m_pool;
};
