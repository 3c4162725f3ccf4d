#include "State/ConfigurationSync.h"

#include <utility>

#include "Models/BackupOutcome.h"
#include "Models/RecommendedFolderCatalogue.h"
#include "Platform/LegacySettings.h"
#include "Services/BackupConfigStore.h"
#include "Services/StoreFiles.h"
#include "State/StoreRetry.h"
#include "State/StoreWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QString kLegacyDestination = QStringLiteral("sv.selectedDestination");
const QString kLegacyCustomSources = QStringLiteral("sv.customSources");
const QString kLegacyEnabled = QStringLiteral("sv.enabledRecommended");
const QString kLegacyReport = QStringLiteral("sv.lastReport");

void printLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The configuration stored in config.json, read without a word on standard output; nothing
// when the file is missing or does not read. With the stamp of the file read, and its digest when the stamp alone
// cannot vouch for it. A file with the very bytes `known` was read from is not decoded again.
std::optional<BackupConfigStore::Settings> storedSettings(const QString &path,
                                                          const BackupConfigStore::Settings *known = nullptr)
{
    if (known && known->stamp && !known->digest.isEmpty()) {
        const std::optional<StoreFiles::FileStamp> stamp = StoreFiles::stampOf(path);
        if (stamp == known->stamp && StoreFiles::digestOfFile(path) == known->digest)
            return BackupConfigStore::Settings{known->configuration,
                                               stamp,
                                               stamp->racy ? known->digest : QByteArray(),
                                               {}};
    }
    QByteArray bytes;
    std::optional<StoreFiles::FileStamp> stamp;
    if (StoreFiles::readFile(path, &bytes, &stamp) != StoreFiles::ReadResult::read)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    std::optional<AppConfiguration> configuration = AppConfiguration::fromJson(doc.object());
    if (!configuration)
        return std::nullopt;
    BackupConfigStore::Settings settings;
    settings.configuration = std::move(*configuration);
    settings.stamp = stamp;
    if (stamp && stamp->racy)
        settings.digest = StoreFiles::digestOf(bytes);
    return settings;
}

std::optional<AppConfiguration> storedConfiguration(const QString &path)
{
    std::optional<BackupConfigStore::Settings> settings = storedSettings(path);
    if (!settings)
        return std::nullopt;
    return std::move(settings->configuration);
}

// Whether the file may differ from the one `known` was read from.
bool mayHaveChanged(const QString &path, const BackupConfigStore::Settings &known)
{
    return !known.stamp || known.stamp->racy || StoreFiles::stampOf(path) != known.stamp;
}

bool isEmpty(const AppConfiguration &configuration)
{
    return !configuration.selectedDestination && configuration.customSources.isEmpty()
           && configuration.enabledRecommendedFolders.isEmpty() && !configuration.lastReport
           && !configuration.lastBackupTime;
}

bool sameStored(const AppConfiguration &a, const AppConfiguration &b)
{
    // The error texts side by side rather than copied into the documents: there may be many.
    const auto errors = [](const AppConfiguration &c) { return c.lastReport ? c.lastReport->errors : QStringList(); };
    return errors(a) == errors(b)
           && a.toJson(BackupReport::ErrorTexts::leftEmpty) == b.toJson(BackupReport::ErrorTexts::leftEmpty);
}

}

// What the window and the store writer share; the writer's own copy is taken under the mutex,
// which is never held across a file's work.
struct ConfigurationSync::Shared
{
    QMutex mutex;
    // What the window last knew config.json to hold, with the stamp of the file it knew: while
    // the file keeps it, neither a save nor a look at the file needs to read it again.
    BackupConfigStore::Settings persisted;
    // The latest configuration asked to be saved that no save has taken yet, and which ask it was.
    std::optional<AppConfiguration> waiting;
    quint64 waitingAsk = 0;
    // How often the window took over what the tool saved: a save that ends before such a
    // take-over wrote something older than what the window holds.
    quint64 takenOver = 0;
    // Why the latest save that ran failed; nothing once one succeeded.
    std::optional<QString> unsaved;
};

namespace {
// Longer than a save takes when nobody else holds the lock.
constexpr int kSlowSaveMs = 1000;

struct SaveRun
{
    ConfigurationSync::Saved saved;
    quint64 ask = 0;
    quint64 takenOver = 0;
};
}

ConfigurationSync::ConfigurationSync(std::function<AppConfiguration()> current, QObject *parent)
    : QObject(parent)
    , m_current(std::move(current))
    , m_shared(std::make_shared<Shared>())
{
    // A save already on its way carries the window's latest state; its outcome decides what next.
    m_retry = new StoreRetry(
        [this] {
            if (m_saving == 0)
                save(m_current());
        },
        this);
    m_slowSave = new QTimer(this);
    m_slowSave->setSingleShot(true);
    connect(m_slowSave, &QTimer::timeout, this, [this] { setSlow(m_saving > 0); });
}

bool ConfigurationSync::isUnsaved() const
{
    return m_slow || m_retry->isPending();
}

void ConfigurationSync::retryNow()
{
    m_retry->now();
}

std::optional<QString> ConfigurationSync::unsavedReason() const
{
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->unsaved;
}

QUuid ConfigurationSync::storedLastReportId() const
{
    const QMutexLocker lock(&m_shared->mutex);
    const std::optional<BackupReport> &report = m_shared->persisted.configuration.lastReport;
    return report ? report->id : QUuid();
}

void ConfigurationSync::setSlow(bool slow)
{
    const bool before = isUnsaved();
    m_slow = slow;
    if (isUnsaved() != before)
        emit unsavedChanged();
}

void ConfigurationSync::takeSaveRun(bool latest, const Saved &saved)
{
    const bool before = isUnsaved();
    if (m_saving == 0) {
        m_slowSave->stop();
        m_slow = false;
    }
    // An earlier save's outcome is overtaken by the later one's, which carries its change.
    if (latest) {
        if (saved.written)
            m_retry->succeeded();
        else
            m_retry->failed(saved.forLock);
    }
    if (isUnsaved() != before)
        emit unsavedChanged();
}

BackupConfigStore::Settings ConfigurationSync::persisted() const
{
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->persisted;
}

ConfigurationSync::~ConfigurationSync() = default;

QString ConfigurationSync::folderKey(const QUrl &url)
{
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments).toString();
}

ConfigurationSync::Start ConfigurationSync::load()
{
    BackupConfigStore &store = BackupConfigStore::shared();
    const std::optional<BackupConfigStore::Settings> stored = storedSettings(store.configPath());
    const bool fileReads = stored.has_value();
    // Decoded once: the store's own load only to say why a file does not read.
    QString unreadable;
    const AppConfiguration config = fileReads ? stored->configuration : store.load(&unreadable);
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->persisted = fileReads ? *stored : BackupConfigStore::Settings{config, std::nullopt, QByteArray(), {}};
    }

    if (!config.selectedDestination && AppPlatform::LegacySettings::current().contains(kLegacyDestination)) {
        Start start = migrateLegacySettings(config);
        start.unreadable = unreadable;
        return start;
    }

    Start start;
    start.configuration = config;
    start.unreadable = unreadable;
    // No recommended folder switched on, whether nothing is stored yet or the list is stored
    // empty (the tool's "config --dest" writes it so on a first set-up, and so does switching
    // every offer off): the start switches the built-in ones back on, and its save keeps them,
    // so that the window and the tool protect the same folders from then on.
    if (config.enabledRecommendedFolders.isEmpty())
        start.configuration.enabledRecommendedFolders = RecommendedFolderCatalogue::defaultNames();
    return start;
}

ConfigurationSync::Start ConfigurationSync::migrateLegacySettings(const AppConfiguration &config)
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
    Start start;
    start.migrated = true;
    AppConfiguration &out = start.configuration;
    if (config.lastReport || config.lastBackupTime) {
        out.lastReport = config.lastReport;
        out.lastBackupTime = config.lastBackupTime;
    } else if (const auto value = parse(kLegacyReport)) {
        if (const auto report = BackupReport::fromJson(*value)) {
            out.lastReport = report;
            if (BackupOutcome::countsAsBackup(BackupOutcome::of(*report)))
                out.lastBackupTime = report->completedAt;
        }
    }

    std::optional<QStringList> enabled;
    if (!config.enabledRecommendedFolders.isEmpty())
        enabled = config.enabledRecommendedFolders;
    else
        enabled = legacy.stringList(kLegacyEnabled);
    out.enabledRecommendedFolders = enabled.value_or(RecommendedFolderCatalogue::defaultNames());

    if (!config.customSources.isEmpty()) {
        out.customSources = config.customSources;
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
            out.customSources = sources;
    }

    if (const auto value = parse(kLegacyDestination)) {
        if (const auto destination = BackupDestination::fromJson(*value))
            out.selectedDestination = destination;
    }
    legacy.remove(kLegacyDestination);
    return start;
}

void ConfigurationSync::printFolderDiagnostics()
{
    printLine(QStringLiteral("--- Sorvane Diagnostics ---"));
    for (const RecommendedFolder &folder : RecommendedFolderCatalogue::builtInFolders()) {
        QString path = folder.url().toLocalFile();
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        printLine(QStringLiteral("Folder: %1, Path: %2, Exists: %3")
                      .arg(folder.name, path, folder.exists() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    printLine(QStringLiteral("-------------------------------"));
}

void ConfigurationSync::save(const AppConfiguration &mine)
{
    bool taken = true;
    {
        const QMutexLocker lock(&m_shared->mutex);
        taken = !m_shared->waiting;
        m_shared->waiting = mine;
        m_shared->waitingAsk = ++m_asked;
    }
    if (!taken)
        return; // the save already waiting takes this configuration instead
    if (m_saving++ == 0)
        m_slowSave->start(kSlowSaveMs);
    auto *watcher = new QFutureWatcher<SaveRun>(this);
    connect(watcher, &QFutureWatcher<SaveRun>::finished, this, [this, watcher] {
        watcher->deleteLater();
        --m_saving;
        SaveRun run = watcher->result();
        run.saved.latest = run.ask == m_asked;
        {
            const QMutexLocker lock(&m_shared->mutex);
            run.saved.overtaken = run.takenOver != m_shared->takenOver;
        }
        takeSaveRun(run.saved.latest, run.saved);
        emit saveEnded(run.saved);
        if (m_saving == 0 && std::exchange(m_lookAfterSave, false))
            takeOverStoredChanges();
    });
    watcher->setFuture(StoreWriter::shared().post([shared = m_shared] {
        SaveRun run;
        AppConfiguration mine;
        BackupConfigStore::Settings basis;
        quint64 takenOverBefore = 0;
        {
            const QMutexLocker lock(&shared->mutex);
            mine = *shared->waiting;
            shared->waiting.reset();
            run.ask = shared->waitingAsk;
            basis = shared->persisted;
            takenOverBefore = shared->takenOver;
        }
        BackupConfigStore &store = BackupConfigStore::shared();
        AppConfiguration written;
        BackupConfigStore::Settings now;
        const bool saved = store.updateFrom(
            [&](AppConfiguration &stored) {
                // A file that is gone or does not read has nothing to keep: the window's is
                // written whole. The store hands both over as the empty configuration, so only
                // then is the file asked whether it read; anything else is what it decoded.
                const AppConfiguration current =
                    isEmpty(stored) ? storedConfiguration(store.configPath()).value_or(basis.configuration) : stored;
                stored = merged(basis.configuration, mine, current);
                written = stored;
                return true;
            },
            &basis, &now);
        run.saved.keptAside = store.lastKeptAside();
        if (!saved) {
            run.saved.error = store.lastSaveError();
            run.saved.forLock = StoreRetry::waitsForLock(store.lastSaveOutcome(), store.configPath());
            const QMutexLocker lock(&shared->mutex);
            run.takenOver = shared->takenOver;
            shared->unsaved = run.saved.error;
            return run;
        }
        run.saved.written = written;
        const QMutexLocker lock(&shared->mutex);
        shared->unsaved.reset();
        // A take-over meanwhile may have read a file newer than this one: it stays the basis.
        if (shared->takenOver == takenOverBefore)
            shared->persisted = now.stamp ? now : BackupConfigStore::Settings{written, std::nullopt, QByteArray(), {}};
        run.takenOver = shared->takenOver;
        return run;
    }));
}

void ConfigurationSync::watch()
{
    const QString path = BackupConfigStore::shared().configPath();
    m_watcher = new QFileSystemWatcher(this);
    // The file is replaced by a rename on every save, which the folder sees; the file itself
    // is watched too for an editor that writes in place.
    m_watcher->addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        m_watcher->addPath(path);
    const auto schedule = [this] {
        if (m_changePending)
            return;
        m_changePending = true;
        // One look at the file for a burst of notices (lock file, temporary, rename).
        QTimer::singleShot(0, this, [this] {
            m_changePending = false;
            takeOverStoredChanges();
            m_retry->lockMayBeFree(BackupConfigStore::shared().configPath());
            emit folderChanged();
        });
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, schedule);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, schedule);
}

void ConfigurationSync::takeOverStoredChanges()
{
    const QString path = BackupConfigStore::shared().configPath();
    if (m_watcher && QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
    // While a save of ours is being written, the file may already be ours and not yet known as
    // ours: it would pass for another program's change and undo the window's. The look waits for
    // the save, which takes in whatever another program wrote meanwhile.
    if (m_saving > 0) {
        m_lookAfterSave = true;
        return;
    }
    const BackupConfigStore::Settings known = persisted();
    if (!mayHaveChanged(path, known))
        return; // our own save, most often
    const std::optional<BackupConfigStore::Settings> stored = storedSettings(path, &known);
    if (!stored)
        return;
    if (sameStored(stored->configuration, known.configuration)) {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->persisted = *stored;
        return;
    }
    const AppConfiguration configuration = merged(known.configuration, m_current(), stored->configuration);
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->persisted = *stored;
        ++m_shared->takenOver;
    }
    emit storedConfigurationChanged(configuration);
    // A save still waiting its turn was asked before the tool's change was taken in: it saves
    // what the window holds now, which has it, rather than undo it as a change of the window's.
    const QMutexLocker lock(&m_shared->mutex);
    if (m_shared->waiting)
        m_shared->waiting = m_current();
}

AppConfiguration ConfigurationSync::merged(const AppConfiguration &base, const AppConfiguration &mine,
                                           const AppConfiguration &stored)
{
    // Of the recommended folders only the built-in names count.
    const QStringList builtInNames = RecommendedFolderCatalogue::names();
    AppConfiguration out = stored;

    if (mine.selectedDestination != base.selectedDestination)
        out.selectedDestination = mine.selectedDestination;

    out.enabledRecommendedFolders.clear();
    for (const QString &name : builtInNames) {
        const bool changedHere = mine.enabledRecommendedFolders.contains(name)
                                 != base.enabledRecommendedFolders.contains(name);
        if (changedHere ? mine.enabledRecommendedFolders.contains(name)
                        : stored.enabledRecommendedFolders.contains(name))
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
        const bool present =
            std::any_of(out.customSources.cbegin(), out.customSources.cend(),
                        [&](const BackupSource &s) { return s.id == source.id || folderKey(s.url) == key; });
        if (!present)
            out.customSources.append(source);
    }

    // Of two runs the later one's report is kept, and of two backups the later one's time: they
    // go apart, since a cancelled or failed run is the last report without being a backup.
    if (mine.lastReport && (!stored.lastReport || mine.lastReport->completedAt > stored.lastReport->completedAt))
        out.lastReport = mine.lastReport;
    if (mine.lastBackupTime && (!stored.lastBackupTime || *mine.lastBackupTime > *stored.lastBackupTime))
        out.lastBackupTime = mine.lastBackupTime;
    return out;
}
