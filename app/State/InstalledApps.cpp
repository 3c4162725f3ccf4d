#include "State/InstalledApps.h"

#include "Services/AppScanner.h"

#include <QFutureWatcher>
#include <QPointer>

namespace {

InstalledApps::AppsProvider &appsProvider()
{
    static InstalledApps::AppsProvider provider;
    return provider;
}

void defaultApps(QObject *context, std::function<void(QList<AppInfo>)> done)
{
    auto *watcher = new QFutureWatcher<QList<AppInfo>>(context);
    QObject::connect(watcher, &QFutureWatcher<QList<AppInfo>>::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->future().isResultReadyAt(0) ? watcher->result() : QList<AppInfo>());
    });
    watcher->setFuture(AppScanner::scan());
}
}

InstalledApps::InstalledApps(QObject *parent) : QObject(parent) {}

void InstalledApps::setScannedApps(const QList<AppInfo> &apps)
{
    m_scannedApps = apps;
    emit scannedAppsChanged();
    emit changed();
}

void InstalledApps::setAppScanning(bool scanning)
{
    m_isAppScanning = scanning;
    emit isAppScanningChanged();
    emit changed();
}

void InstalledApps::refreshAppsIfNeeded()
{
    if (!m_scannedApps.isEmpty() || m_isAppScanning)
        return;
    scanApps();
}

void InstalledApps::scanApps()
{
    setAppScanning(true);
    const AppsProvider provider = appsProvider() ? appsProvider() : AppsProvider(defaultApps);
    QPointer<InstalledApps> self(this);
    provider(this, [self](QList<AppInfo> apps) {
        if (!self)
            return;
        self->setScannedApps(apps);
        self->setAppScanning(false);
    });
}

void InstalledApps::setAppsProvider(AppsProvider provider)
{
    appsProvider() = std::move(provider);
}
