#pragma once

#include "Models/AppInfo.h"
#include "Models/ScanResult.h"
#include "State/LatestRequest.h"
#include "State/Navigator.h"
#include "Views/Review/FindingAction.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class AppState;

// The full scan of the windowed application, without a widget: whether a scan runs and the
// report of the last one that finished. The scan runs off the main thread; of two scans that
// overlap only the newest one's report is shown, and only it ends the scanning state.
class ScanResultsVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<FullScanReport> report READ report NOTIFY reportChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)

public:
    // Runs the full scan; the default is the full-scan service.
    using Scanner = std::function<QFuture<FullScanReport>(const std::optional<QDateTime> &lastBackupTime,
                                                          const QList<AppInfo> &cachedApps)>;

    // `screenNamed` is the screen table's: which screen a finding's title names.
    ScanResultsVM(AppState &state, FindingAction::ScreenNamed screenNamed, QObject *parent = nullptr);

    void setScanner(Scanner scanner); // empty restores the default

    const std::optional<FullScanReport> &report() const { return m_report; }
    bool isScanning() const { return m_isScanning; }

    // Starts a scan over the last backup's time and the applications already scanned, unless one
    // runs; returns at once.
    void scan();
    // Starts a scan and returns at once; the previous report stays until the new one arrives.
    void runScan(const std::optional<QDateTime> &lastBackupTime, const QList<AppInfo> &cachedApps);

    const FindingAction::ScreenNamed &screenNamed() const { return m_screenNamed; }
    // What a finding's button does; none when it has no button.
    std::optional<FindingAction> actionFor(const ScanFinding &finding) const
    {
        return FindingAction::of(finding, m_screenNamed);
    }
    // A finding's button that deals with it on another screen.
    void openScreen(Screen screen);

signals:
    void changed();
    void reportChanged();
    void isScanningChanged();

private:
    void setScanning(bool scanning);

    AppState &m_state;
    FindingAction::ScreenNamed m_screenNamed;
    Scanner m_scanner;
    LatestRequest m_scans;
    std::optional<FullScanReport> m_report;
    bool m_isScanning = false;
};
