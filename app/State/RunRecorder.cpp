#include "State/RunRecorder.h"

#include "Models/ActivityEntry.h"
#include "Models/BackupOutcome.h"
#include "Services/BackupEngine.h"
#include "State/ActivityRecorder.h"
#include "State/AlertTexts.h"

RunRecorder::RunRecorder(BackupEngine &engine, Sink sink, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_sink(std::move(sink))
{
    // Received on a later turn of the main loop, never inside the engine's own change; the
    // connection ends with this object, so a late notice finds nothing.
    connect(
        &m_engine, &BackupEngine::isRunningChanged, this,
        [this](bool running) {
            const bool started = !m_engineWasRunning && running;
            const bool ended = m_engineWasRunning && !running;
            m_engineWasRunning = running;
            if (started)
                onRunStarted();
            if (ended) {
                handleEngineCompletion();
                emit runRecorded();
            }
        },
        Qt::QueuedConnection);
}

void RunRecorder::handleEngineCompletion()
{
    const std::optional<BackupReport> report = m_engine.lastReport();
    if (!report) {
        recordFailedRun();
        return;
    }
    // The report decides, by the same rule the command-line tool reads it with: a stopped run
    // carries the runner's notice (a stop asked for after the last file too).
    const BackupOutcome::Kind end = BackupOutcome::of(*report);
    const std::optional<RiskAlert> alert = AlertTexts::runAlert(end, *report);
    m_sink.keepRun(*report, BackupOutcome::countsAsBackup(end) ? std::optional(report->completedAt) : std::nullopt,
                   alert ? QList<RiskAlert>{*alert} : QList<RiskAlert>());
    ActivityRecorder::post(ActivityEntry::Kind::backup, AlertTexts::runTitle(end), AlertTexts::runDetail(*report),
                           report->bytesCopied, report->filesCopied);
}

bool RunRecorder::isRunPending() const
{
    return m_engineWasRunning || m_engine.isRunning();
}

// A run that ended without a report could not even make its folders. Its reason stays on the
// dashboard until the next run starts, and the activity log keeps it.
void RunRecorder::recordFailedRun()
{
    const QString reason = BackupOutcome::reasonWithoutReport(m_engine.lastError());
    const RiskAlert alert = AlertTexts::failedRun(reason);
    m_failureAlertId = alert.id;
    m_sink.setAlerts({alert});
    ActivityRecorder::post(ActivityEntry::Kind::backup, BackupOutcome::activityTitle(BackupOutcome::Kind::failed),
                           reason, 0, 0);
}

void RunRecorder::onRunStarted()
{
    if (m_failureAlertId.isNull())
        return;
    const QList<RiskAlert> alerts = m_sink.alerts();
    QList<RiskAlert> kept = alerts;
    kept.removeIf([this](const RiskAlert &a) { return a.id == m_failureAlertId; });
    m_failureAlertId = QUuid();
    if (kept.size() != alerts.size())
        m_sink.setAlerts(kept);
}
