/*
 * Connects the dashboard's reads and actions to AppState and its services. Every signal that can
 * alter what the dashboard shows is forwarded as changed(), and each read computes its answer
 * afresh from AppState and the clock. Engine progress is passed on through a single-shot 100 ms
 * timer. A ClockAlarm is set to DashboardTexts::nextChange and set again on each ring and on each
 * new last-backup time. On a ring, the health score is recomputed only when the whole days since
 * the backup differ from those recorded when the alarm was last set.
 */
#include "Views/Dashboard/DashboardVM.h"

#include "Components/L10n.h"
#include "Models/BackupOutcome.h"
#include "Platform/ClockAlarm.h"
#include "Platform/System/Clock.h"
#include "Platform/Theme.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "State/FolderPicker.h"
#include "Views/Dashboard/DashboardTexts.h"

#include <QTimer>

DashboardVM::DashboardVM(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // Single-shot and started only when idle: the first progress report of a burst starts it,
    // later reports during the 100 ms are absorbed, and one progressChanged follows. The result is
    // at most ten a second, each up to 100 ms after its first report.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setSingleShot(true);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &DashboardVM::progressChanged);

    // Each of these signals only says that something shown may differ; the view decides when to
    // rebuild.
    connect(m_state.health(), &HealthMonitor::healthScoreChanged, this, &DashboardVM::changed);
    for (auto signal : {&AppState::lastBackupTimeChanged, &AppState::lastReportChanged,
                        &AppState::selectedDestinationChanged, &AppState::recommendedFoldersChanged,
                        &AppState::customSourcesChanged, &AppState::alertsChanged, &AppState::unsavedSettingsChanged})
        connect(&m_state, signal, this, &DashboardVM::changed);
    for (auto signal : {&InstalledApps::isAppScanningChanged, &InstalledApps::scannedAppsChanged})
        connect(m_state.installedApps(), signal, this, &DashboardVM::changed);
    // Starting or ending a run goes through changed() rather than the throttled signal, because it
    // adds or removes whole parts of the page.
    connect(m_state.engine(), &BackupEngine::isRunningChanged, this, &DashboardVM::changed);
    // Has this object as its context, so the lambda is dropped together with the view model.
    connect(m_state.engine(), &BackupEngine::progressChanged, this, [this] {
        if (!m_progressTimer->isActive())
            m_progressTimer->start();
    });

    m_clockAlarm = new AppPlatform::ClockAlarm(this);
    connect(m_clockAlarm, &AppPlatform::ClockAlarm::rang, this, &DashboardVM::clockPassedAChange);
    // A new backup time moves the next day boundary, so the alarm is set again and the recorded
    // day count is refreshed.
    connect(&m_state, &AppState::lastBackupTimeChanged, this, &DashboardVM::watchTheClock);
    // Sets the first alarm and records m_backupDays, so the first ring has a count to compare
    // against.
    watchTheClock();
}

std::optional<qint64> DashboardVM::daysSinceBackup() const
{
    // Returns no value when there has never been a backup. The comparison in clockPassedAChange
    // treats two empty values as equal, so no recomputation follows.
    if (!m_state.lastBackupTime())
        return std::nullopt;
    return DashboardTexts::daysSinceBackup(*m_state.lastBackupTime(), Platform::Clock::now());
}

void DashboardVM::watchTheClock()
{
    m_backupDays = daysSinceBackup();
    m_clockAlarm->setTime(DashboardTexts::nextChange(m_state.lastBackupTime(), Platform::Clock::now()));
}

void DashboardVM::clockPassedAChange()
{
    // The score's sentence ("Backed up today.") and its backup share were worked out for the
    // day it was computed on.
    if (daysSinceBackup() != m_backupDays)
        m_state.health()->refreshHealthScore();
    // Records the new day count and sets the next alarm before the view reads again, so the next
    // ring compares against this one.
    watchTheClock();
    emit changed();
}

void DashboardVM::appear()
{
    // The health score is recomputed on every appearance, while the application list is refreshed
    // only when the installed-apps service finds it needed.
    m_state.health()->refreshHealthScore();
    m_state.installedApps()->refreshAppsIfNeeded();
}

QString DashboardVM::greeting() const
{
    return DashboardTexts::greeting(Platform::Clock::now());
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
    // Read once, so the Last Backup card's text and colour are judged at the same instant.
    const QDateTime now = Platform::Clock::now();
    // The order is the one the header promises. The view places the cards by index, so reordering
    // them here moves them in the grid.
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

QString DashboardVM::unsavedNote() const
{
    // A run not yet recorded takes precedence over unsaved settings, so only one note shows at a
    // time.
    if (m_state.isLastRunUnrecorded())
        return L10n::Saving::runNotYetRecorded();
    return m_state.hasUnsavedSettings() ? L10n::Saving::settingsNotYetSaved() : QString();
}

QString DashboardVM::moreFoldersLine() const
{
    // Counts all enabled sources, not just the preview, and moreFoldersLine subtracts the three
    // shown.
    return DashboardTexts::moreFoldersLine(m_state.allEnabledSources().size());
}

std::optional<DashboardVM::ReportRow> DashboardVM::reportRow() const
{
    // While a run is in progress, the progress panel stands in place of the last report.
    if (!m_state.lastReport() || isRunning())
        return std::nullopt;
    const BackupReport &report = *m_state.lastReport();
    const BackupOutcome::Kind ended = BackupOutcome::of(report);
    const bool clean = ended == BackupOutcome::Kind::completed;
    const bool failed = ended == BackupOutcome::Kind::failed;
    ReportRow row;
    // Any outcome other than completed or failed, such as warnings or a cancelled run, gets the
    // exclamation mark and orange.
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
    // Starting goes through AppState, while cancelling (below) goes straight to the engine.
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
    // The picker receives AppState itself and stores the choice there; selectedDestinationChanged
    // then brings the view round.
    FolderPicker::pickDestination(m_state);
}
