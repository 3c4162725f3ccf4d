#include "Views/Dashboard/DashboardVM.h"

#include "Models/BackupOutcome.h"
#include "Platform/Clock.h"
#include "Platform/Theme.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "State/FolderPicker.h"
#include "Views/Dashboard/DashboardTexts.h"

#include <QTimer>

namespace {

// The greeting follows the hours of the user's own day.
QDateTime localNow()
{
    return Platform::Clock::now().toLocalTime();
}

}

DashboardVM::DashboardVM(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    m_progressTimer = new QTimer(this);
    m_progressTimer->setSingleShot(true);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &DashboardVM::progressChanged);

    connect(m_state.health(), &HealthMonitor::healthScoreChanged, this, &DashboardVM::changed);
    for (auto signal : {&AppState::lastBackupTimeChanged, &AppState::lastReportChanged,
                        &AppState::selectedDestinationChanged, &AppState::recommendedFoldersChanged,
                        &AppState::customSourcesChanged, &AppState::alertsChanged})
        connect(&m_state, signal, this, &DashboardVM::changed);
    for (auto signal : {&InstalledApps::isAppScanningChanged, &InstalledApps::scannedAppsChanged})
        connect(m_state.installedApps(), signal, this, &DashboardVM::changed);
    connect(m_state.engine(), &BackupEngine::isRunningChanged, this, &DashboardVM::changed);
    connect(m_state.engine(), &BackupEngine::progressChanged, this, [this] {
        if (!m_progressTimer->isActive())
            m_progressTimer->start();
    });
}

void DashboardVM::appear()
{
    m_state.health()->refreshHealthScore();
    m_state.installedApps()->refreshAppsIfNeeded();
}

QString DashboardVM::greeting() const
{
    return DashboardTexts::greeting(localNow());
}

bool DashboardVM::isRunning() const
{
    return m_state.engine()->isRunning();
}

const BackupProgress &DashboardVM::progress() const
{
    return m_state.engine()->progress();
}

const std::optional<HealthScore> &DashboardVM::healthScore() const
{
    return m_state.health()->healthScore();
}

QList<DashboardVM::Insight> DashboardVM::insights() const
{
    const std::optional<HealthScore> &score = healthScore();
    const InstalledApps *apps = m_state.installedApps();
    const QDateTime now = localNow();
    return {
        {QStringLiteral("Storage"), DashboardTexts::storageValue(score), DashboardTexts::storageSubtitle(score),
         QStringLiteral("internaldrive.fill"), DashboardTexts::storageColor(score), Screen::storageBrowser},
        {QStringLiteral("Last Backup"), DashboardTexts::backupValue(m_state.lastBackupTime(), now),
         DashboardTexts::backupSubtitle(m_state.lastReport()), QStringLiteral("arrow.clockwise.circle.fill"),
         DashboardTexts::backupColor(m_state.lastBackupTime(), now), Screen::backupReport},
        {QStringLiteral("Junk"), DashboardTexts::junkValue(score), QStringLiteral("cached files found"),
         QStringLiteral("trash.fill"), Theme::color(Theme::Color::orange), Screen::junkCleaner},
        {QStringLiteral("Apps"), DashboardTexts::appsValue(apps->isAppScanning(), apps->scannedApps()),
         DashboardTexts::appsSubtitle(apps->isAppScanning(), apps->scannedApps()),
         QStringLiteral("app.badge.checkmark"), Theme::color(Theme::Color::purple), Screen::appManager},
    };
}

const std::optional<BackupDestination> &DashboardVM::destination() const
{
    return m_state.selectedDestination();
}

QList<BackupSource> DashboardVM::previewSources() const
{
    return m_state.previewSources();
}

QString DashboardVM::moreFoldersLine() const
{
    return DashboardTexts::moreFoldersLine(m_state.allEnabledSources().size());
}

std::optional<DashboardVM::ReportRow> DashboardVM::reportRow() const
{
    if (!m_state.lastReport() || isRunning())
        return std::nullopt;
    const BackupReport &report = *m_state.lastReport();
    const BackupOutcome::Kind ended = BackupOutcome::of(report);
    const bool clean = ended == BackupOutcome::Kind::completed;
    const bool failed = ended == BackupOutcome::Kind::failed;
    ReportRow row;
    row.symbol = clean    ? QStringLiteral("checkmark.circle.fill")
                 : failed ? QStringLiteral("xmark.circle.fill")
                          : QStringLiteral("exclamationmark.circle.fill");
    row.color = Theme::color(clean ? Theme::Color::green : failed ? Theme::Color::red : Theme::Color::orange);
    row.status = DashboardTexts::reportStatusLine(report);
    row.detail = DashboardTexts::reportDetailLine(report);
    return row;
}

const QList<RiskAlert> &DashboardVM::alerts() const
{
    return m_state.alerts();
}

void DashboardVM::open(Screen screen)
{
    m_state.navigator()->open(screen);
}

void DashboardVM::quickClean()
{
    open(Screen::junkCleaner);
}

void DashboardVM::manageFolders()
{
    open(Screen::protectedItems);
}

void DashboardVM::viewReport()
{
    open(Screen::backupReport);
}

void DashboardVM::startBackup()
{
    m_state.startBackup();
}

void DashboardVM::cancelBackup()
{
    m_state.engine()->cancel();
}

void DashboardVM::recalculate()
{
    m_state.health()->refreshHealthScore();
}

void DashboardVM::changeDestination()
{
    FolderPicker::pickDestination(m_state);
}
