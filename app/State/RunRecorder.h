#pragma once

#include <QObject>
#include <QUuid>

class AppState;
class BackupEngine;

// What the windowed application keeps of each backup run once it ends: the report and its time
// go into the state and the configuration, the alerts say how it went, and the activity log
// gets its entry. It listens to the engine by itself, so no screen has to be shown for a run to
// be recorded. A run that could not even make its folders leaves its reason as an alert until
// the next run starts.
class RunRecorder : public QObject
{
    Q_OBJECT

public:
    // Follows `state`'s engine from now on; `state` outlives the recorder (it is its parent).
    explicit RunRecorder(AppState &state, QObject *parent = nullptr);

    // Records the report of the run that just ended; driven by the engine, not by screens.
    void handleEngineCompletion();

private:
    void recordFailedRun();
    void onRunStarted();

    AppState &m_state;
    bool m_engineWasRunning = false; // to react only when a run starts or ends
    QUuid m_failureAlertId;          // the alert of a run that failed, until the next starts
};
