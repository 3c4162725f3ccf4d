#include "State/InstalledApps.h"

#include "Services/AppScanner.h"

InstalledApps::InstalledApps(QObject *parent) : QObject(parent), m_provider(&AppScanner::scan) { }

void InstalledApps::setProvider(Provider provider)
{
    m_provider = provider ? std::move(provider) : Provider(&AppScanner::scan);
}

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
    m_scans.deliver(
        this, m_provider(),
        [this](const QList<AppInfo> &apps) {
            m_hasScanned = true;
            setScannedApps(apps);
            setAppScanning(false);
        },
        // A scan that ends without a list (cancelled, or failed) leaves the last list; it still
        // ends, or the application manager would wait on it for ever.
        [this] { setAppScanning(false); });
}
