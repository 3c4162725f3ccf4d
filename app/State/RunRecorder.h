#pragma once

#include "Models/Models.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class BackupEngine;

// What the windowed application keeps of each backup run once it ends: the report and its time
// go into the state and the configuration, the alerts say how it went, and the activity log
// gets its entry. It listens to the engine by itself, so no screen has to be shown for a run to
// be recorded. A run that could not even make its folders leaves its reason as an alert until
// the next run starts. Only a run that counts as a backup (BackupOutcome) moves the time of the
// last backup; a cancelled or failed one is the last report and keeps its alert all the same.
class RunRecorder : public QObject
{
    Q_OBJECT

public:
    // Where what the recorder learns goes: the state the window shows and saves. Only these few
    // calls, so that the recorder knows nothing else of that state.
    struct Sink
    {
        // The run's report, the time of the last backup when the run counts as one, and the
        // alerts it leaves, kept and then saved.
        std::function<void(const BackupReport &report, const std::optional<QDateTime> &backupTime,
                           const QList<RiskAlert> &alerts)>
            keepRun;
        std::function<QList<RiskAlert>()> alerts;
        std::function<void(const QList<RiskAlert> &alerts)> setAlerts;
    };

    // Follows `engine` from now on; the engine and what the sink reaches outlive the recorder.
    RunRecorder(BackupEngine &engine, Sink sink, QObject *parent = nullptr);

    // Records the report of the run that just ended; driven by the engine, not by screens.
    void handleEngineCompletion();

    // A run goes on, or has ended and is not recorded yet: the end reaches the recorder on a
    // later turn of the event loop than the engine's own change.
    bool isRunPending() const;

signals:
    // The run that ended has been recorded: in the state, and asked of config.json and the
    // activity log, whose writes the store writer makes in turn.
    void runRecorded();

private:
    void recordFailedRun();
    void onRunStarted();

    BackupEngine &m_engine;
    Sink m_sink;
    bool m_engineWasRunning = false; // to react only when a run starts or ends
    QUuid m_failureAlertId;          // the alert of a run that failed, until the next starts
};
