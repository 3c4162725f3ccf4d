#pragma once

#include "Models/HealthScore.h"
#include "State/LatestRequest.h"

#include <QDateTime>
#include <QFuture>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <optional>

class AppState;

// The health score of this run of the application and its recomputation. One per application,
// owned by AppState and reached as AppState::health(), so the score outlives the dashboard that
// shows it: coming back to the screen shows the last score while a new one is computed.
//
// The score is unset until the first computation of the run has ended and is never stored.
// Every refresh starts a computation of its own; when they overlap, the result of the latest
// request stays, whichever ends last.
class HealthMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<HealthScore> healthScore READ healthScore NOTIFY healthScoreChanged)

public:
    // Computes the score for a last backup time; the default runs the health score service on
    // the global thread pool.
    using Provider = std::function<QFuture<HealthScore>(const std::optional<QDateTime> &lastBackupTime)>;

    explicit HealthMonitor(AppState &state, QObject *parent = nullptr);

    // Replaces the computation (tests); an empty provider restores the default.
    void setProvider(Provider provider);

    const std::optional<HealthScore> &healthScore() const { return m_healthScore; }
    // Starts a new computation from the state's last backup time and returns at once.
    void refreshHealthScore();

signals:
    void healthScoreChanged();

private:
    AppState &m_state;
    Provider m_provider;
    std::optional<HealthScore> m_healthScore;
    LatestRequest m_requests;
};

Q_DECLARE_METATYPE(std::optional<HealthScore>)
