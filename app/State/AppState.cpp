#include "State/AppState.h"

#include "Models/ActivityEntry.h"
#include "Platform/DialogProvider.h"
#include "Platform/LegacySettings.h"
#include "Services/ActivityStore.h"
#include "Services/AppScanner.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/BackupRunner.h"
#include "Services/HealthScoreService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {
struct ScreenInfo
{
    AppState::Screen screen;
    const char *title;
    const char *icon;
};

constexpr ScreenInfo kScreens[] = {
    {AppState::Screen::dashboard, "Dashboard", "square.grid.2x2.fill"},
    {AppState::Screen::protectedItems, "Protected Items", "shield.fill"},
    {AppState::Screen::preflight, "Preflight Check", "checklist"},
    {AppState::Screen::backupProgress, "Backup Progress", "arrow.clockwise.circle"},
    {AppState::Screen::appManager, "App Manager", "app.badge.checkmark"},
    {AppState::Screen::junkCleaner, "Junk Cleaner", "trash.fill"},
    {AppState::Screen::storageBrowser, "Storage Browser", "chart.bar.doc.horizontal"},
    {AppState::Screen::organizer, "Smart Organizer", "folder.badge.gearshape"},
    {AppState::Screen::scanResults, "Scan Results", "magnifyingglass.circle.fill"},
    {AppState::Screen::activityLog, "Activity Log", "clock.arrow.circlepath"},
    {AppState::Screen::backupReport, "Backup Report", "doc.text.magnifyingglass"},
    {AppState::Screen::restoreBrowser, "Restore Browser", "externaldrive.badge.timemachine"},
    {AppState::Screen::recovery, "New Mac Recovery", "sparkles"},
    {AppState::Screen::settings, "Settings", "gear"},
};

const ScreenInfo &info(AppState::Screen screen)
{
    return kScreens[static_cast<int>(screen)];
}

const QString kLegacyDestination = QStringLiteral("sv.selectedDestination");
const QString kLegacyCustomSources = QStringLiteral("sv.customSources");
const QString kLegacyEnabled = QStringLiteral("sv.enabledRecommended");
const QString kLegacyReport = QStringLiteral("sv.lastReport");
const QString kNotSavedAlert = QStringLiteral("Settings Not Saved");

void printLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The same folder, whichever way its URL was spelled (final slash, "..", duplicate slashes).
QString folderKey(const QUrl &url)
{
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments).toString();
}

AppState::HealthProvider &healthProvider()
{
    static AppState::HealthProvider provider;
    return provider;
}

AppState::AppsProvider &appsProvider()
{
    static AppState::AppsProvider provider;
    return provider;
}

void defaultHealth(const std::optional<QDateTime> &lastBackupTime, QObject *context,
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

void defaultApps(QObject *context, std::function<void(QList<AppInfo>)> done)
{
    auto *watcher = new QFutureWatcher<QList<AppInfo>>(context);
    QObject::connect(watcher, &QFutureWatcher<QList<AppInfo>>::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->future().isResultReadyAt(0) ? watcher->result() : QList<AppInfo>());
    });
    watcher->setFuture(AppScanner::scan());
}

// The configuration stored in config.json, read without a word on standard output; nothing
// when the file is missing or does not read. Only a file that reads tells what the user chose:
// an empty list of switched-on offers in it is the user's own choice, not a first start.
std::optional<AppConfiguration> storedConfiguration(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return AppConfiguration::fromJson(doc.object());
}

// A configuration as it reads back from the file (dates cut to whole seconds), so that it can
// be compared with what is read from the file later.
AppConfiguration asStored(const AppConfiguration &configuration)
{
    return AppConfiguration::fromJson(configuration.toJson()).value_or(configuration);
}

bool sameStored(const AppConfiguration &a, const AppConfiguration &b)
{
    return a.toJson() == b.toJson();
}

// The stored configuration with this window's own changes made to it. `base` is what the
// window last knew to be stored, `mine` what it holds now and `stored` what is stored now,
// changed perhaps by the command-line tool meanwhile. What the window changed since `base` wins;
// everything else is taken from `stored`. Of the recommended folders only the built-in names
// count; the newer of the two backups is kept.
AppConfiguration mergedConfiguration(const AppConfiguration &base, const AppConfiguration &mine,
                                     const AppConfiguration &stored, const QStringList &builtInNames)
{
    AppConfiguration out = stored;

    if (mine.selectedDestination != base.selectedDestination)
        out.selectedDestination = mine.selectedDestination;

    out.enabledRecommendedFolders.clear();
    for (const QString &name : builtInNames) {
        const bool changedHere = mine.enabledRecommendedFolders.contains(name) != base.enabledRecommendedFolders.contains(name);
        if (changedHere ? mine.enabledRecommendedFolders.contains(name) : stored.enabledRecommendedFolders.contains(name))
            out.enabledRecommendedFolders.append(name);
    }

    const auto byId = [](const QList<BackupSource> &list, const QUuid &id) -> const BackupSource * {
        for (const BackupSource &source : list)
            if (source.id == id)
                return &source;
        return nullptr;
    };
    for (const BackupSource &old : base.customSources) {
        if (!byId(mine.customSources, old.id))
            out.customSources.removeIf([&](const BackupSource &s) { return s.id == old.id; });
    }
    for (const BackupSource &source : mine.customSources) {
        if (const BackupSource *old = byId(base.customSources, source.id)) {
            if (*old == source) // unchanged here: the stored one, or its removal, stands
                continue;
            for (BackupSource &s : out.customSources)
                if (s.id == source.id)
                    s = source;
            continue;
        }
        const QString key = folderKey(source.url);
        const bool present = std::any_of(out.customSources.cbegin(), out.customSources.cend(), [&](const BackupSource &s) {
            return s.id == source.id || folderKey(s.url) == key;
        });
        if (!present)
            out.customSources.append(source);
    }

    if (mine.lastBackupTime && (!stored.lastBackupTime || *mine.lastBackupTime > *stored.lastBackupTime)) {
        out.lastReport = mine.lastReport;
        out.lastBackupTime = mine.lastBackupTime;
    }
    return out;
}
}

QList<AppState::Screen> AppState::allScreens()
{
    QList<Screen> out;
    for (const auto &s : kScreens)
        out.append(s.screen);
    return out;
}

QString AppState::title(Screen screen)
{
    return QString::fromUtf8(info(screen).title);
}

QString AppState::icon(Screen screen)
{
    return QString::fromUtf8(info(screen).icon);
}

std::optional<AppState::Screen> AppState::fromRawValue(QStringView text)
{
    for (const auto &s : kScreens)
        if (text == QLatin1String(s.title))
            return s.screen;
    return std::nullopt;
}

QList<RecommendedFolder> AppState::builtInRecommendedFolders()
{
    return {
        RecommendedFolder("Desktop", "Desktop", "Files saved directly to your desktop.", "menubar.rectangle", true),
        RecommendedFolder("Documents", "Documents", "Your personal documents, PDFs, spreadsheets, and more.",
                          "doc.fill", true),
        RecommendedFolder("Pictures", "Pictures", "Images, screenshots, and photo exports.", "photo.fill", true),
        RecommendedFolder("Downloads", "Downloads", "Items downloaded from the web or received via AirDrop.",
                          "arrow.down.circle.fill", false),
        RecommendedFolder("Movies", "Movies", "Video files and projects.", "film.fill", false),
        RecommendedFolder("Music", "Music", "Music files and media projects.", "music.note", false),
        RecommendedFolder("Photos Library", "Pictures/Photos Library.photoslibrary",
                          "Your Photos library package. Can be large.", "photo.stack.fill", false),
    };
}

AppState::AppState(QObject *parent) : QObject(parent)
{
    m_engine = new BackupEngine(this);
    m_recommendedFolders = builtInRecommendedFolders();

    // Both subscriptions deliver on a later turn of the main loop, never inside the engine's
    // own change; a connection ends with this object, so a late notice finds nothing.
    connect(m_engine, &BackupEngine::changed, this, &AppState::changed, Qt::QueuedConnection);
    connect(
        m_engine, &BackupEngine::isRunningChanged, this,
        [this](bool running) {
            const bool started = !m_engineWasRunning && running;
            const bool ended = m_engineWasRunning && !running;
            m_engineWasRunning = running;
            if (started)
                onRunStarted();
            if (ended)
                handleEngineCompletion();
        },
        Qt::QueuedConnection);

    loadPersistedState();
    watchStoredConfiguration();
}

AppState::~AppState() = default;

void AppState::setSelectedScreen(std::optional<Screen> screen)
{
    m_selectedScreen = screen;
    emit selectedScreenChanged();
    emit changed();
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

QList<BackupSource> AppState::previewSources() const
{
    const QList<BackupSource> all = allEnabledSources();
    return all.size() >= 4 ? all.mid(0, 3) : all;
}

void AppState::resetToDefaults()
{
    static const QStringList defaults{QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Pictures")};
    for (int i = 0; i < m_recommendedFolders.size(); ++i)
        setRecommendedFolderEnabled(i, defaults.contains(m_recommendedFolders[i].name));
    setCustomSources({});
}

void AppState::refreshHealthScore()
{
    const quint64 request = ++m_healthRequest;
    const HealthProvider provider = healthProvider() ? healthProvider() : HealthProvider(defaultHealth);
    QPointer<AppState> self(this);
    provider(m_lastBackupTime, this, [self, request](HealthScore score) {
        // An older computation that ends after a newer request must not replace its result.
        if (!self || request != self->m_healthRequest)
            return;
        self->m_healthScore = score;
        emit self->healthScoreChanged();
        emit self->changed();
    });
}

void AppState::setScannedApps(const QList<AppInfo> &apps)
{
    m_scannedApps = apps;
    emit scannedAppsChanged();
    emit changed();
}

void AppState::setAppScanning(bool scanning)
{
    m_isAppScanning = scanning;
    emit isAppScanningChanged();
    emit changed();
}

void AppState::refreshAppsIfNeeded()
{
    if (!m_scannedApps.isEmpty() || m_isAppScanning)
        return;
    setAppScanning(true);
    const AppsProvider provider = appsProvider() ? appsProvider() : AppsProvider(defaultApps);
    QPointer<AppState> self(this);
    provider(this, [self](QList<AppInfo> apps) {
        if (!self)
            return;
        self->setScannedApps(apps);
        self->setAppScanning(false);
    });
}

void AppState::setHealthProvider(HealthProvider provider)
{
    healthProvider() = std::move(provider);
}

void AppState::setAppsProvider(AppsProvider provider)
{
    appsProvider() = std::move(provider);
}

void AppState::setDialogParent(QWidget *parent)
{
    m_dialogParent = parent;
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

// Alert and activity texts are data: kept as written (the activity log is shared with the
// command-line tool), never passed through the text table.
void AppState::startBackup()
{
    if (!m_selectedDestination) {
        setAlerts({RiskAlert(QStringLiteral("No Destination Selected"),
                             QStringLiteral("Go to Settings and choose a backup destination first."),
                             RiskAlert::Severity::high)});
        return;
    }
    if (allEnabledSources().isEmpty()) {
        setAlerts({RiskAlert(QStringLiteral("Nothing to Back Up"),
                             QStringLiteral("Enable at least one folder in Protected Items."),
                             RiskAlert::Severity::medium)});
        return;
    }
    setAlerts({});
    setSelectedScreen(Screen::preflight);
}

void AppState::addCustomSource(const QUrl &url)
{
    const QString key = folderKey(url);
    for (const BackupSource &source : allEnabledSources())
        if (folderKey(source.url) == key)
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

void AppState::pickCustomFolder()
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = true;
    request.prompt = tr("Add Folder");
    request.message = tr("Select folders to protect.");
    QWidget *parent = m_dialogParent ? m_dialogParent : QApplication::activeWindow();
    const QList<QUrl> urls = AppPlatform::DialogProvider::current().runOpenPanel(request, parent);
    for (const QUrl &url : urls)
        addCustomSource(url);
}

void AppState::pickDestination()
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = false;
    request.canCreateDirectories = true;
    request.prompt = tr("Choose Backup Destination");
    request.message = tr("Select a folder or external drive to store your backups.");
    QWidget *parent = m_dialogParent ? m_dialogParent : QApplication::activeWindow();
    const QList<QUrl> urls = AppPlatform::DialogProvider::current().runOpenPanel(request, parent);
    if (urls.isEmpty())
        return;
    setSelectedDestination(BackupDestination(QUuid::createUuid(), urls.first()));
}

void AppState::handleEngineCompletion()
{
    const std::optional<BackupReport> report = m_engine->lastReport();
    if (!report) {
        recordFailedRun();
        return;
    }
    setLastReport(report);
    setLastBackupTime(report->completedAt);
    // A stopped run must not pass for a complete one: its report carries the runner's notice,
    // and a cancel that came after the last file still shows as cancelled on every screen.
    const bool cancelled = m_engine->isCancelled() || report->errors.contains(BackupRunner::cancelledText());
    const bool clean = report->errors.isEmpty() && !cancelled;
    QString title;
    if (cancelled) {
        title = QStringLiteral("Backup cancelled");
        setAlerts({RiskAlert(title, QStringLiteral("Not every file was copied. View the report for details."),
                             RiskAlert::Severity::medium)});
    } else if (clean) {
        title = QStringLiteral("Backup completed");
        setAlerts({});
    } else {
        title = QStringLiteral("Backup completed with warnings");
        setAlerts({RiskAlert(title,
                             QString::number(report->errors.size())
                                 + QStringLiteral(" file(s) were skipped. View the report for details."),
                             RiskAlert::Severity::medium)});
    }
    persistState();
    ActivityStore::shared().append(ActivityEntry(
        QUuid::createUuid(), QDateTime::currentDateTimeUtc(), ActivityEntry::Kind::backup, title,
        QString::number(report->filesCopied) + QStringLiteral(" files \u00B7 ") + report->copiedSizeFormatted(),
        report->bytesCopied, report->filesCopied));
}

// A run that ended without a report could not even make its folders. Its reason stays on the
// dashboard until the next run starts, and the activity log keeps it.
void AppState::recordFailedRun()
{
    const std::optional<QString> reason = m_engine->lastError();
    if (!reason)
        return;
    const RiskAlert alert(QStringLiteral("Backup failed"), *reason, RiskAlert::Severity::high);
    m_failureAlertId = alert.id;
    setAlerts({alert});
    ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                 ActivityEntry::Kind::backup, alert.title, *reason, 0, 0));
}

void AppState::onRunStarted()
{
    if (m_failureAlertId.isNull())
        return;
    QList<RiskAlert> kept = m_alerts;
    kept.removeIf([this](const RiskAlert &a) { return a.id == m_failureAlertId; });
    m_failureAlertId = QUuid();
    if (kept.size() != m_alerts.size())
        setAlerts(kept);
}

void AppState::loadPersistedState()
{
    m_loading = true;
    BackupConfigStore &store = BackupConfigStore::shared();
    const bool fileReads = storedConfiguration(store.configPath()).has_value();
    const AppConfiguration config = store.load();
    m_persisted = config;
    AppPlatform::LegacySettings &legacy = AppPlatform::LegacySettings::current();

    if (!config.selectedDestination && legacy.contains(kLegacyDestination)) {
        migrateLegacySettings(config);
        m_loading = false;
        persistState();
        return;
    }

    setLastReport(config.lastReport);
    setLastBackupTime(config.lastBackupTime);
    // A configuration that reads and holds an empty list is the user's choice (every offer
    // switched off); only a first start takes the built-in choice.
    if (!config.enabledRecommendedFolders.isEmpty() || fileReads) {
        for (int i = 0; i < m_recommendedFolders.size(); ++i)
            setRecommendedFolderEnabled(i, config.enabledRecommendedFolders.contains(m_recommendedFolders[i].name));
    }
    setCustomSources(config.customSources);
    setSelectedDestination(config.selectedDestination);
    m_loading = false;
    persistState();

    printLine(QStringLiteral("--- Sorvane Diagnostics ---"));
    for (const RecommendedFolder &folder : m_recommendedFolders) {
        QString path = folder.url().toLocalFile();
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        printLine(QStringLiteral("Folder: %1, Path: %2, Exists: %3")
                      .arg(folder.name, path, folder.exists() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    printLine(QStringLiteral("-------------------------------"));
}

void AppState::migrateLegacySettings(const AppConfiguration &config)
{
    printLine(QStringLiteral("Migrating from UserDefaults to BackupConfigStore..."));
    AppPlatform::LegacySettings &legacy = AppPlatform::LegacySettings::current();
    auto parse = [&](const QString &key) -> std::optional<QJsonValue> {
        if (!legacy.contains(key))
            return std::nullopt;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(legacy.data(key), &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    };

    // The old settings only fill what config.json lacks: whatever the file already holds
    // (folders, a report, a time) is kept.
    if (config.lastReport || config.lastBackupTime) {
        setLastReport(config.lastReport);
        setLastBackupTime(config.lastBackupTime);
    } else if (const auto value = parse(kLegacyReport)) {
        if (const auto report = BackupReport::fromJson(*value)) {
            setLastReport(report);
            setLastBackupTime(report->completedAt);
        }
    }

    std::optional<QStringList> enabled;
    if (!config.enabledRecommendedFolders.isEmpty())
        enabled = config.enabledRecommendedFolders;
    else
        enabled = legacy.stringList(kLegacyEnabled);
    if (enabled) {
        for (int i = 0; i < m_recommendedFolders.size(); ++i)
            setRecommendedFolderEnabled(i, enabled->contains(m_recommendedFolders[i].name));
    }

    if (!config.customSources.isEmpty()) {
        setCustomSources(config.customSources);
    } else if (const auto value = parse(kLegacyCustomSources); value && value->isArray()) {
        QList<BackupSource> sources;
        bool ok = true;
        for (const QJsonValue &item : value->toArray()) {
            const auto source = BackupSource::fromJson(item);
            if (!source) {
                ok = false;
                break;
            }
            sources.append(*source);
        }
        if (ok)
            setCustomSources(sources);
    }

    if (const auto value = parse(kLegacyDestination)) {
        if (const auto destination = BackupDestination::fromJson(*value))
            setSelectedDestination(destination);
    }
    legacy.remove(kLegacyDestination);
}

AppConfiguration AppState::currentConfiguration() const
{
    QStringList enabledNames;
    for (const RecommendedFolder &folder : m_recommendedFolders)
        if (folder.isEnabled)
            enabledNames.append(folder.name);
    return AppConfiguration(m_selectedDestination, m_customSources, enabledNames, m_lastReport, m_lastBackupTime);
}

QStringList AppState::builtInNames() const
{
    QStringList names;
    for (const RecommendedFolder &folder : m_recommendedFolders)
        names.append(folder.name);
    return names;
}

void AppState::persistState()
{
    if (m_loading)
        return;
    // The command-line tool may have changed the file since this state last saw it (a folder
    // added, a backup finished): this state's own changes are made to what is stored now, under
    // the store's lock, instead of writing its whole older copy back over the tool's.
    BackupConfigStore &store = BackupConfigStore::shared();
    const AppConfiguration mine = currentConfiguration();
    AppConfiguration written;
    const bool saved = store.update([&](AppConfiguration &stored) {
        // A file that is gone or does not read has nothing to keep: this state is written whole.
        const AppConfiguration current = storedConfiguration(store.configPath()).value_or(m_persisted);
        stored = mergedConfiguration(m_persisted, mine, current, builtInNames());
        written = stored;
        return true;
    });
    // A failed change stays in this state and goes with the next save that succeeds.
    QList<RiskAlert> alerts = m_alerts;
    const qsizetype earlier = alerts.removeIf([](const RiskAlert &a) { return a.title == kNotSavedAlert; });
    if (!saved) {
        const QString reason = store.lastSaveError();
        alerts.append(RiskAlert(kNotSavedAlert,
                                reason + (reason.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". "))
                                    + QStringLiteral("The change is kept while Sorvane stays open."),
                                RiskAlert::Severity::high));
        setAlerts(alerts);
        return;
    }
    if (earlier > 0)
        setAlerts(alerts);
    m_persisted = asStored(written);
    adopt(written);
}

void AppState::watchStoredConfiguration()
{
    const QString path = BackupConfigStore::shared().configPath();
    m_configWatcher = new QFileSystemWatcher(this);
    // The file is replaced by a rename on every save, which the folder sees; the file itself
    // is watched too for an editor that writes in place.
    m_configWatcher->addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        m_configWatcher->addPath(path);
    const auto schedule = [this] {
        if (m_storedChangePending)
            return;
        m_storedChangePending = true;
        // One look at the file for a burst of notices (lock file, temporary, rename).
        QTimer::singleShot(0, this, [this] {
            m_storedChangePending = false;
            takeOverStoredChanges();
        });
    };
    connect(m_configWatcher, &QFileSystemWatcher::directoryChanged, this, schedule);
    connect(m_configWatcher, &QFileSystemWatcher::fileChanged, this, schedule);
}

void AppState::takeOverStoredChanges()
{
    const QString path = BackupConfigStore::shared().configPath();
    if (m_configWatcher && QFileInfo::exists(path) && !m_configWatcher->files().contains(path))
        m_configWatcher->addPath(path);
    const std::optional<AppConfiguration> stored = storedConfiguration(path);
    if (!stored || sameStored(*stored, m_persisted))
        return;
    const AppConfiguration merged = mergedConfiguration(m_persisted, currentConfiguration(), *stored, builtInNames());
    m_persisted = *stored;
    adopt(merged);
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
    const bool foldersChanged = !std::equal(folders.cbegin(), folders.cend(), m_recommendedFolders.cbegin(),
                                            m_recommendedFolders.cend(), [](const RecommendedFolder &a, const RecommendedFolder &b) {
                                                return a.isEnabled == b.isEnabled;
                                            });
    if (foldersChanged)
        setRecommendedFolders(folders);
    const bool sameReport = m_lastReport.has_value() == configuration.lastReport.has_value()
                            && (!m_lastReport || m_lastReport->id == configuration.lastReport->id);
    if (!sameReport)
        setLastReport(configuration.lastReport);
    if (m_lastBackupTime != configuration.lastBackupTime)
        setLastBackupTime(configuration.lastBackupTime);
    m_loading = wasLoading;
}
