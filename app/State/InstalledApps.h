#pragma once

#include "Models/AppInfo.h"
#include "State/LatestRequest.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>

// The applications found on this computer, as the last scan left them, and whether a scan runs
// now. One per application, owned by AppState (reach it as AppState::installedApps()); the list
// outlives every screen and is not kept from one run of the application to the next. The
// application manager shows and rescans it, the dashboard counts it, the full scan and the
// detail panel read it.
class InstalledApps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<AppInfo> scannedApps READ scannedApps WRITE setScannedApps NOTIFY scannedAppsChanged)
    Q_PROPERTY(bool isAppScanning READ isAppScanning WRITE setAppScanning NOTIFY isAppScanningChanged)

public:
    // Finds the installed applications; the default runs the application scanner on its own
    // thread pool.
    using Provider = std::function<QFuture<QList<AppInfo>>()>;

    explicit InstalledApps(QObject *parent = nullptr);

    // Replaces the scan (tests); an empty provider restores the default.
    void setProvider(Provider provider);

    const QList<AppInfo> &scannedApps() const { return m_scannedApps; }
    void setScannedApps(const QList<AppInfo> &apps);
    bool isAppScanning() const { return m_isAppScanning; }
    void setAppScanning(bool scanning);
    // Whether a scan has delivered its list: an empty list then says no applications are there,
    // not that none were looked for.
    bool hasScanned() const { return m_hasScanned; }
    // Scans the installed applications when none were found yet and no scan runs.
    void refreshAppsIfNeeded();
    // Scans them again whatever the list holds: isAppScanning is true until the new list has
    // replaced the old one in a single assignment. Callers keep a second scan from starting;
    // should two overlap, the list of the later one stays.
    void scanApps();

signals:
    void changed();
    void scannedAppsChanged();
    void isAppScanningChanged();

private:
    Provider m_provider;
    LatestRequest m_scans;
    QList<AppInfo> m_scannedApps;
    bool m_isAppScanning = false;
    bool m_hasScanned = false;
};
