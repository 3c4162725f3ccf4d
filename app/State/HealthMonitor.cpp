#include "State/HealthMonitor.h"

#include "Services/HealthScoreService.h"
#include "State/AppState.h"

#include <QFutureWatcher>

namespace {

HealthMonitor::Provider &provider()
{
    static HealthMonitor::Provider p;
    return p;
}

void computeWithService(const std::optional<QDateTime> &lastBackupTime, QObject *context,
                        std::function<void(HealthScore)> done)
{
    auto *watcher = new QFutureWatcher<HealthScore>(context);
    QObject::connect(watcher, &QFutureWatcher<HealthScore>::finished, context, [watcher, done] {
        watcher->deleteLater();
        if (watcher->future().isResultReadyAt(0))
            done(watcher->result());
    });
    watcher->setFuture(HealthScoreService::compute(lastBackupTime));
}

}

void HealthMonitor::setProvider(Provider p)
{
    provider() = std::move(p);
}

HealthMonitor::HealthMonitor(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
}

void HealthMonitor::refreshHealthScore()
{
    const Provider compute = provider() ? provider() : Provider(computeWithService);
    // An older computation that ends after a newer request must not replace its result.
    compute(m_state.lastBackupTime(), this, m_requests.guard(this, [this](const HealthScore &score) {
        m_healthScore = score;
        emit healthScoreChanged();
    }));
}
