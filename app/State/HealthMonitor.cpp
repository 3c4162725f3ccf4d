#include "State/HealthMonitor.h"

#include "Services/HealthScoreService.h"
#include "State/AppState.h"

HealthMonitor::HealthMonitor(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    setProvider({});
}

void HealthMonitor::setProvider(Provider provider)
{
    if (provider) {
        m_provider = std::move(provider);
        return;
    }
    // The junk estimate leaves out what the guard would keep, as the Junk Cleaner's totals do:
    // also the folders the window holds that a failed save may have left out of config.json.
    m_provider = [this](const std::optional<QDateTime> &lastBackupTime) {
        HealthScoreService::Sources sources;
        sources.junkEstimate = [held = m_state.keptFolders()] { return HealthScoreService::estimateJunkNow(held); };
        return HealthScoreService::compute(lastBackupTime, sources);
    };
}

void HealthMonitor::refreshHealthScore()
{
    // An older computation that ends after a newer request must not replace its result.
    m_requests.deliver(this, m_provider(m_state.lastBackupTime()), [this](const HealthScore &score) {
        m_healthScore = score;
        emit healthScoreChanged();
    });
}
