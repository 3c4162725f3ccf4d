#include "Services/BackupConfigStore.h"

#include "Platform/JsonCoding.h"
#include "Platform/SystemFolders.h"
#include "Services/StoreFiles.h"
#include "Services/StoreLock.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kReportKey = QStringLiteral("lastReport");

// The configuration's object with the last report's error texts left out when every one of them
// is a text: it decodes then exactly when it would with them, without making a string of each.
QJsonObject withoutReportErrors(const QJsonObject &top)
{
    const QJsonValue report = top.value(kReportKey);
    if (!report.isObject())
        return top;
    const QString errorsKey = QStringLiteral("errors");
    QJsonObject reportObject = report.toObject();
    const QJsonValue errors = reportObject.value(errorsKey);
    if (!errors.isArray())
        return top;
    const QJsonArray texts = errors.toArray();
    for (const auto &text : texts) {
        if (!text.isString())
            return top;
    }
    reportObject.insert(errorsKey, QJsonArray());
    QJsonObject out = top;
    out.insert(kReportKey, reportObject);
    return out;
}

enum class LastReport { decoded, leftOut };

std::optional<AppConfiguration> decode(const QByteArray &bytes, QString *error,
                                       LastReport lastReport = LastReport::decoded)
{
    const auto document = Platform::Json::parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isObject())
        return AppConfiguration::fromJson(QJsonValue(document->array()), error);
    if (lastReport == LastReport::decoded)
        return AppConfiguration::fromJson(document->object(), error);
    std::optional<AppConfiguration> configuration =
        AppConfiguration::fromJson(withoutReportErrors(document->object()), error);
    if (configuration)
        configuration->lastReport.reset();
    return configuration;
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

} // namespace

BackupConfigStore &BackupConfigStore::shared()
{
    static BackupConfigStore store;
    return store;
}

BackupConfigStore::BackupConfigStore()
    : BackupConfigStore(Platform::sorvaneDataFolder())
{
}

BackupConfigStore::BackupConfigStore(const QString &folder)
    : m_configPath(folder + QStringLiteral("/config.json"))
{
    QString error;
    if (!StoreFiles::makeFolder(folder, &error))
        StoreFiles::printLine(QStringLiteral("Failed to create config directory: ") + error);
}

AppConfiguration BackupConfigStore::load() const
{
    QByteArray bytes;
    if (StoreFiles::readFile(m_configPath, &bytes) != StoreFiles::ReadResult::read)
        return AppConfiguration();
    QString error;
    if (auto configuration = decode(bytes, &error))
        return *configuration;
    StoreFiles::printLine(QStringLiteral("Failed to decode config: ") + error);
    return AppConfiguration();
}

BackupConfigStore::Settings BackupConfigStore::loadSettings() const
{
    Settings settings;
    QByteArray bytes;
    if (StoreFiles::readFile(m_configPath, &bytes) != StoreFiles::ReadResult::read)
        return settings;
    QString error;
    if (auto configuration = decode(bytes, &error, LastReport::leftOut)) {
        settings.configuration = std::move(*configuration);
        settings.digest = digestOf(bytes);
    } else {
        StoreFiles::printLine(QStringLiteral("Failed to decode config: ") + error);
    }
    return settings;
}

bool BackupConfigStore::recordRun(const BackupReport &report, const Settings &basis)
{
    return updateFrom(
        [&report](AppConfiguration &latest) {
            latest.lastReport = report;
            latest.lastBackupTime = report.completedAt;
            return true;
        },
        &basis);
}

QString BackupConfigStore::lastSaveError() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_lastSaveError;
}

void BackupConfigStore::setLastSaveError(const QString &error)
{
    QMutexLocker lock(&m_errorMutex);
    m_lastSaveError = error;
}

bool BackupConfigStore::save(const AppConfiguration &configuration)
{
    return update([&configuration](AppConfiguration &stored) {
        stored = configuration;
        return true;
    });
}

bool BackupConfigStore::update(const std::function<bool(AppConfiguration &)> &change)
{
    return updateFrom(change, nullptr);
}

bool BackupConfigStore::updateFrom(const std::function<bool(AppConfiguration &)> &change, const Settings *basis)
{
    const auto failed = [this](const QString &error) {
        setLastSaveError(error);
        StoreFiles::printLine(QStringLiteral("Failed to encode or write config: ") + error);
        return false;
    };

    const StoreLock lock(m_configPath);
    if (lock.state() == StoreLock::State::busy)
        return failed(QStringLiteral("Another program kept \"%1.lock\" for too long; nothing was changed.")
                          .arg(m_configPath));

    QByteArray existing;
    const StoreFiles::ReadResult found = StoreFiles::readFile(m_configPath, &existing);
    std::optional<AppConfiguration> stored;
    if (found == StoreFiles::ReadResult::read) {
        // The last report left out of `basis` is not missed: the one change made with it
        // replaces that report.
        if (basis && !basis->digest.isEmpty() && digestOf(existing) == basis->digest)
            stored = basis->configuration;
        else
            stored = decode(existing, nullptr);
    }
    AppConfiguration configuration = stored.value_or(AppConfiguration());
    if (!change(configuration)) {
        setLastSaveError(QString());
        return true;
    }
    const QByteArray encoded = Platform::Json::encodePretty(QJsonDocument(configuration.toJson()), false);

    // What the user had must survive a save that would replace it: a file that cannot be
    // read back goes aside first, and if it cannot be moved it is not overwritten either.
    if (found != StoreFiles::ReadResult::missing && !stored) {
        QString error;
        const auto kept = StoreFiles::keepAside(m_configPath, QDateTime::currentDateTimeUtc(), &error);
        if (!kept)
            return failed(error + QStringLiteral(" The undecodable configuration was left in place."));
        StoreFiles::printLine(QStringLiteral("Kept the undecodable configuration as %1").arg(*kept));
    }

    QString error;
    if (!Platform::Json::writeFileAtomically(m_configPath, encoded, &error))
        return failed(error);
    setLastSaveError(QString());
    return true;
}
