#include "State/AppState.h"

#include "Models/BackupOutcome.h"
#include "Models/ProtectedFolders.h"
#include "Models/RecommendedFolderCatalogue.h"
#include "Platform/Text/PathText.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "State/ActivityRecorder.h"
#include "State/AlertTexts.h"
#include "State/ConfigurationSync.h"
#include "State/Navigator.h"
#include "State/RunRecorder.h"
#include "State/StoreWriter.h"
#include "State/WindowMoves.h"

#include <QPromise>

#include <cstdio>
#include <memory>

AppState::AppState(QObject *parent) : QObject(parent)
{
    m_engine = new BackupEngine(this);
    m_navigator = new Navigator(this);
    connect(m_navigator, &Navigator::selectedChanged, this, [this] {
        emit selectedScreenChanged();
        emit changed();
    });
    m_health = new HealthMonitor(*this, this);
    m_installedApps = new InstalledApps(this);
    connect(m_installedApps, &InstalledApps::changed, this, &AppState::changed);
    m_recommendedFolders = RecommendedFolderCatalogue::builtInFolders();

    // Both subscriptions deliver on a later turn of the main loop, never inside the engine's
    // own change; a connection ends with this object, so a late notice finds nothing.
    // The engine announces every file and every error text of a run; screens redraw from its
    // current state, so the notices made before the waiting one is delivered come to one.
    connect(m_engine, &BackupEngine::changed, this, [this] {
        if (m_engineNoticePending)
            return;
        m_engineNoticePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_engineNoticePending = false;
                emit changed();
            },
            Qt::QueuedConnection);
    });
    // The end of a run is recorded here by the RunRecorder alone.
    m_recorder =
        new RunRecorder(*m_engine,
                        {[this](const BackupReport &report, const std::optional<QDateTime> &backupTime,
                                const QList<RiskAlert> &alerts) {
                             setLastReport(report);
                             if (backupTime)
                                 setLastBackupTime(backupTime);
                             setAlerts(alerts);
                             persistState();
                         },
                         [this] { return m_alerts; }, [this](const QList<RiskAlert> &alerts) { setAlerts(alerts); }},
                        this);
    connect(m_recorder, &RunRecorder::runRecorded, this, &AppState::runRecorded);

    m_sync = new ConfigurationSync([this] { return currentConfiguration(); }, this);
    connect(m_sync, &ConfigurationSync::storedConfigurationChanged, this, &AppState::adopt);
    connect(m_sync, &ConfigurationSync::saveEnded, this, &AppState::takeSaveOutcome);
    connect(m_sync, &ConfigurationSync::folderChanged, this, [] { ActivityRecorder::lockMayBeFree(); });
    connect(m_sync, &ConfigurationSync::unsavedChanged, this, [this] {
        emit unsavedSettingsChanged();
        emit changed();
    });
    const ConfigurationSync::Start start = m_sync->load();
    m_loading = true;
    adopt(start.configuration);
    m_loading = false;
    // What the last run left to say (skipped files, a stop, a failure) is said again at the
    // start, until the next run.
    if (m_lastReport)
        showAlertOfRun(*m_lastReport);
    // The start's save keeps the unreadable file aside (or says why it could not): its outcome
    // then tells the user why the window shows nothing of the earlier settings.
    m_unreadableAtStart = start.unreadable;
    persistState();
    if (!start.migrated)
        ConfigurationSync::printFolderDiagnostics();
    m_sync->watch();
}

AppState::~AppState()
{
    // The end of the program: what was changed is written before it goes, as long as the other
    // program's lock lets it within the bound; what is not is told, never passed over.
    lastWrites();
    if (!WindowMoves::shared().finish(int(m_endBy->remainingTime())))
        std::fputs("Sorvane: a move was still under way when quitting: what it moved may be missing from the "
                   "activity log.\n",
                   stderr);
    if (!StoreWriter::shared().finish(int(m_endBy->remainingTime()))) {
        std::fputs("Sorvane: the latest changes could not be written before quitting: "
                   "config.json or the activity log stayed locked by another program.\n",
                   stderr);
        return;
    }
    // The writer has run everything, the last attempts too: what it left unsaved stays unsaved.
    if (const std::optional<QString> unsaved = m_sync->unsavedReason())
        std::fprintf(stderr, "Sorvane: the latest change to the settings was not saved: %s\n",
                     qPrintable(Platform::visibleText(*unsaved)));
    if (const int kept = ActivityRecorder::keptCount(); kept > 0)
        std::fprintf(stderr, "Sorvane: %d %s of the activity log could not be written: %s\n", kept,
                     kept == 1 ? "entry" : "entries", qPrintable(Platform::visibleText(ActivityRecorder::keptError())));
}

bool AppState::hasUnsavedSettings() const
{
    return m_sync->isUnsaved();
}

bool AppState::isLastRunUnrecorded() const
{
    return m_lastReport && hasUnsavedSettings() && m_sync->storedLastReportId() != m_lastReport->id;
}

bool AppState::isSavingSettings() const
{
    return m_sync->isSaving();
}

QFuture<void> AppState::lastWrites()
{
    if (!m_endBy)
        m_endBy = QDeadlineTimer(kLastWritesBoundMs);
    // A move under way stops after the item in hand, and asks for the entry of what it moved
    // before it ends. Nothing to write then: the writer runs what it is given in order, so once
    // this has run, everything asked for before it, those entries too, has been written.
    WindowMoves::shared().stopUnderWay();
    // What could not be written yet is tried once more, ahead of the answer.
    m_sync->retryNow();
    ActivityRecorder::retryNow();
    // A promise the writer keeps, not a chain of continuations: one attached to a move that ends on
    // its own thread meanwhile has been seen to crash there.
    auto written = std::make_shared<QPromise<void>>();
    written->start();
    QFuture<void> answer = written->future();
    WindowMoves::shared().post([written] { StoreWriter::shared().post([written] { written->finish(); }); });
    return answer;
}

bool AppState::isRunInProgress() const
{
    return m_recorder->isRunPending();
}

void AppState::setOnboardingCompleted(bool completed)
{
    m_isOnboardingCompleted = completed;
    emit isOnboardingCompletedChanged();
    emit changed();
}

void AppState::setRecommendedFolders(const QList<RecommendedFolder> &folders)
{
    m_recommendedFolders = folders;
    emit recommendedFoldersChanged();
    emit changed();
    persistState();
}

void AppState::setRecommendedFolderEnabled(int index, bool enabled)
{
    if (index < 0 || index >= m_recommendedFolders.size())
        return;
    QList<RecommendedFolder> folders = m_recommendedFolders;
    folders[index].isEnabled = enabled;
    setRecommendedFolders(folders);
}

void AppState::setCustomSources(const QList<BackupSource> &sources)
{
    m_customSources = sources;
    emit customSourcesChanged();
    emit changed();
    persistState();
}

void AppState::setSelectedDestination(const std::optional<BackupDestination> &destination)
{
    m_selectedDestination = destination;
    emit selectedDestinationChanged();
    emit changed();
    persistState();
}

QList<BackupSource> AppState::allEnabledSources() const
{
    QList<BackupSource> out;
    for (const RecommendedFolder &folder : m_recommendedFolders)
        if (folder.isEnabled)
            out.append(folder.asBackupSource());
    out.append(m_customSources);
    return out;
}

TrashAction::Kept AppState::keptFolders()
{
    // A folder the tool protected a moment ago must already count: the file is asked now rather
    // than when its change notice comes round.
    m_sync->takeOverStoredChanges();
    return ProtectedFolders::keptFolders(currentConfiguration());
}

QList<BackupSource> AppState::previewSources() const
{
    const QList<BackupSource> all = allEnabledSources();
    return all.size() >= 4 ? all.mid(0, 3) : all;
}

void AppState::resetToDefaults()
{
    const QStringList defaults = RecommendedFolderCatalogue::defaultNames();
    for (int i = 0; i < m_recommendedFolders.size(); ++i)
        setRecommendedFolderEnabled(i, defaults.contains(m_recommendedFolders[i].name));
    setCustomSources({});
}

void AppState::setLastReport(const std::optional<BackupReport> &report)
{
    m_lastReport = report;
    emit lastReportChanged();
    emit changed();
}

void AppState::setLastBackupTime(const std::optional<QDateTime> &time)
{
    m_lastBackupTime = time;
    emit lastBackupTimeChanged();
    emit changed();
}

void AppState::setAlerts(const QList<RiskAlert> &alerts)
{
    m_alerts = alerts;
    emit alertsChanged();
    emit changed();
}

void AppState::startBackup()
{
    if (!m_selectedDestination) {
        setAlerts({AlertTexts::noDestination()});
        return;
    }
    if (allEnabledSources().isEmpty()) {
        setAlerts({AlertTexts::nothingToBackUp()});
        return;
    }
    setAlerts({});
    m_navigator->open(Screen::preflight);
}

std::optional<ProtectedFolders::Match> AppState::alreadyBackedUp(const QUrl &url) const
{
    return ProtectedFolders::alreadyBackedUp(currentConfiguration(), url);
}

void AppState::addCustomSource(const QUrl &url)
{
    // A folder already backed up, by this path or another (a link to it), is not added: a second
    // entry would only copy the same files twice. The tool's "config --add-source" asks the same.
    if (alreadyBackedUp(url))
        return;
    QList<BackupSource> sources = m_customSources;
    sources.append(BackupSource(QUuid::createUuid(), url, true));
    setCustomSources(sources);
}

void AppState::removeCustomSource(const BackupSource &source)
{
    QList<BackupSource> sources = m_customSources;
    sources.removeIf([&](const BackupSource &s) { return s.id == source.id; });
    setCustomSources(sources);
}

AppConfiguration AppState::currentConfiguration() const
{
    QStringList enabledNames;
    for (const RecommendedFolder &folder : m_recommendedFolders)
        if (folder.isEnabled)
            enabledNames.append(folder.name);
    return AppConfiguration(m_selectedDestination, m_customSources, enabledNames, m_lastReport, m_lastBackupTime);
}

void AppState::persistState()
{
    if (m_loading)
        return;
    m_sync->save(currentConfiguration());
}

void AppState::takeSaveOutcome(const ConfigurationSync::Saved &saved)
{
    if (!m_unreadableAtStart.isEmpty()) {
        QList<RiskAlert> alerts = m_alerts;
        alerts.append(AlertTexts::settingsUnreadable(m_unreadableAtStart, saved.keptAside));
        m_unreadableAtStart.clear();
        setAlerts(alerts);
    }
    // A later save carries this one's change too, and tells how it went.
    if (!saved.latest)
        return;
    // A failed change stays in this state and goes with the next save that succeeds.
    QList<RiskAlert> alerts = m_alerts;
    const qsizetype earlier = alerts.removeIf(AlertTexts::isSettingsNotSaved);
    if (!saved.written) {
        alerts.append(AlertTexts::settingsNotSaved(saved.error));
        setAlerts(alerts);
        return;
    }
    if (earlier > 0)
        setAlerts(alerts);
    if (!saved.overtaken)
        adopt(*saved.written);
}

void AppState::adopt(const AppConfiguration &configuration)
{
    // Only what differs is assigned, so views redraw for real changes alone; nothing is saved.
    const bool wasLoading = m_loading;
    m_loading = true;
    if (m_selectedDestination != configuration.selectedDestination)
        setSelectedDestination(configuration.selectedDestination);
    if (m_customSources != configuration.customSources)
        setCustomSources(configuration.customSources);
    QList<RecommendedFolder> folders = m_recommendedFolders;
    for (RecommendedFolder &folder : folders)
        folder.isEnabled = configuration.enabledRecommendedFolders.contains(folder.name);
    const bool foldersChanged =
        !std::equal(folders.cbegin(), folders.cend(), m_recommendedFolders.cbegin(), m_recommendedFolders.cend(),
                    [](const RecommendedFolder &a, const RecommendedFolder &b) { return a.isEnabled == b.isEnabled; });
    if (foldersChanged)
        setRecommendedFolders(folders);
    const bool sameReport = m_lastReport.has_value() == configuration.lastReport.has_value()
                            && (!m_lastReport || m_lastReport->id == configuration.lastReport->id);
    if (!sameReport) {
        setLastReport(configuration.lastReport);
        // A run the tool made while the window is open is told as one of the window's own, at
        // once; at the start the constructor tells the last run.
        if (!wasLoading && configuration.lastReport)
            showAlertOfRun(*configuration.lastReport);
    }
    if (m_lastBackupTime != configuration.lastBackupTime)
        setLastBackupTime(configuration.lastBackupTime);
    m_loading = wasLoading;
}

void AppState::showAlertOfRun(const BackupReport &report)
{
    QList<RiskAlert> alerts = m_alerts;
    const qsizetype earlier = alerts.removeIf(AlertTexts::isRunAlert);
    const std::optional<RiskAlert> alert = AlertTexts::runAlert(BackupOutcome::of(report), report);
    if (alert)
        alerts.prepend(*alert);
    if (alert || earlier > 0)
        setAlerts(alerts);
}
