#include "State/HealthMonitor.h"

#include "Services/HealthScoreService.h"
#include "State/AppState.h"

namespace {
QFuture<HealthScore> computeInBackground(const std::optional<QDateTime> &lastBackupTime)
{
    return HealthScoreService::compute(lastBackupTime);
}
}

HealthMonitor::HealthMonitor(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_provider(computeInBackground)
{
}

void HealthMonitor::setProvider(Provider provider)
{
    m_provider = provider ? std::move(provider) : Provider(computeInBackground);
}

void HealthMonitor::refreshHealthScore()
{
    // An older computation that ends after a newer request must not replace its result.
    m_requests.deliver(this, m_provider(m_state.lastBackupTime()), [this](const HealthScore &score) {
        m_healthScore = score;
        emit healthScoreChanged();
    });
}
