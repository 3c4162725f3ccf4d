/*
 * Holds the full scan's state for the results screen. scan reads the last backup's time and the
 * already scanned applications from AppState and passes them to runScan, which turns scanning on
 * and hands the scanner's future to m_scans. When the report arrives, the callback stores it,
 * emits its signals and ends the scanning state. The scanner can be replaced; the default calls
 * FullScanService::scan.
 */
#include "Views/Review/ScanResultsVM.h"

#include "Services/FullScanService.h"
#include "State/AppState.h"

namespace {
// A plain function so that setScanner can restore it when it is given an empty scanner.
QFuture<FullScanReport> fullScan(const std::optional<QDateTime> &lastBackupTime, const QList<AppInfo> &cachedApps)
{
    return FullScanService::scan(lastBackupTime, cachedApps);
}
}

ScanResultsVM::ScanResultsVM(AppState &state, FindingAction::ScreenNamed screenNamed, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_screenNamed(std::move(screenNamed))
    , m_scanner(fullScan)
{
}

void ScanResultsVM::scan()
{
    // Only scan ignores calls while a scan runs; runScan has no such check, so calling it directly
    // starts another scan.
    if (m_isScanning)
        return;
    runScan(m_state.lastBackupTime(), m_state.installedApps()->scannedApps());
}

void ScanResultsVM::openScreen(Screen screen)
{
    m_state.navigator()->open(screen);
}

void ScanResultsVM::setScanner(Scanner scanner)
{
    m_scanner = scanner ? std::move(scanner) : Scanner(fullScan);
}

void ScanResultsVM::runScan(const std::optional<QDateTime> &lastBackupTime, const QList<AppInfo> &cachedApps)
{
    setScanning(true);
    // The callback replaces the report only when this delivery arrives, so the previous report
    // stays readable while a scan runs.
    m_scans.deliver(this, m_scanner(lastBackupTime, cachedApps), [this](const FullScanReport &report) {
        m_report = report;
        emit reportChanged();
        emit changed();
        // Scanning ends after the report's signals, so the first changed signal sees the new
        // report while isScanning is still true, and the second one sees the scanning state end.
        setScanning(false);
    });
}

void ScanResultsVM::setScanning(bool scanning)
{
    // A call that does not change the state emits nothing.
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
    emit changed();
}
