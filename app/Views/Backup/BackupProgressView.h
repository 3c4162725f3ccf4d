#pragma once

#include "Models/Models.h"

#include <QColor>
#include <QString>
#include <QWidget>

class AppState;
class QStackedLayout;
class QLabel;
class ProgressRing;
class QVBoxLayout;

// Follows the backup that the engine runs, lets the user cancel it, and once the run has ended
// shows how it went with a way into the copied files and the full report.
class BackupProgressView : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Idle, Running, Finished, Cancelled, Failed };

    explicit BackupProgressView(AppState &state, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    // Which mode the engine's state calls for. A run that was cancelled is never shown as
    // complete, and one that could not start its folders shows its failure, not idleness.
    static Mode modeFor(bool isRunning, bool hasReport, bool isCancelled, bool hasError);
    // Whether the run that made this report was stopped, by the rule both programs share.
    static bool wasCancelled(const std::optional<BackupReport> &report);
    // Whole percent done from the counters, 0 to 100, by integer arithmetic.
    static int percentComplete(const BackupProgress &progress);
    struct Outcome {
        QString symbol;
        QColor color;
        QString title;
    };
    static Outcome outcomeFor(Mode mode, const BackupReport *report);

private:
    void refresh();
    void showMode(Mode mode);
    QWidget *buildRunning();
    QWidget *buildIdle();
    QWidget *statItem(const QString &value, const QString &label, const QString &icon, QLabel **valueLabel);
    void rebuildFinished();
    QString runningDestinationName() const;

    AppState &m_state;
    Mode m_mode = Mode::Idle;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_idle = nullptr;
    QWidget *m_running = nullptr;
    QWidget *m_finished = nullptr;
    QVBoxLayout *m_finishedLayout = nullptr;

    ProgressRing *m_ring = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_currentFile = nullptr;
    QLabel *m_copied = nullptr;
    QLabel *m_skipped = nullptr;
    QLabel *m_size = nullptr;
};
