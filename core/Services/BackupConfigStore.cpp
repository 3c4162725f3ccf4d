#include "Services/BackupConfigStore.h"

#include "Platform/JsonCoding.h"
#include "Platform/SystemFolders.h"
#include "Services/StoreFiles.h"
#include "Services/StoreLock.h"

#include <QJsonDocument>

namespace {

std::optional<AppConfiguration> decode(const QByteArray &bytes, QString *error)
{
    const auto document = Platform::Json::parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    const QJsonValue top = document->isObject() ? QJsonValue(document->object()) : QJsonValue(document->array());
    return AppConfiguration::fromJson(top, error);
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
    if (found == StoreFiles::ReadResult::read)
        stored = decode(existing, nullptr);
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
