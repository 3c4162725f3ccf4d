#include "Platform/LegacySettings.h"

#include "Platform/Files/RegularFile.h"
#include "Services/StoreFiles.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

namespace AppPlatform {

namespace {
std::unique_ptr<LegacySettings> &slot()
{
    static std::unique_ptr<LegacySettings> settings;
    return settings;
}

// The user's own settings file of organisation and application "Sorvane", where the system's
// settings live on this platform.
QString userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Sorvane/Sorvane.conf");
}

// QSettings reads its file whole, whatever it is: a named pipe there would hold the window
// before it ever shows, a link to a device would be read until memory runs out. It is handed
// only a regular file of bounded size, or none (it is looked at just before QSettings reads it;
// one put there in between is not seen). A refused file is told once and read as no settings.
bool mayBeRead(const QString &path)
{
    QFile file;
    const Platform::Result<> opened = Platform::openRegularFile(path, file, StoreFiles::kReadLimit);
    if (opened || opened.error() == ENOENT)
        return true;
    static bool told = false;
    if (!std::exchange(told, true))
        StoreFiles::printLine(QStringLiteral("Legacy settings not read: ") + opened.text());
    return false;
}

// Only that one file: no file of other scopes is read besides it.
std::optional<QSettings> userSettings()
{
    const QString path = userSettingsPath();
    if (!mayBeRead(path))
        return std::nullopt;
    return std::make_optional<QSettings>(path, QSettings::IniFormat);
}
}

QByteArray LegacySettings::data(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return {};
}

std::optional<QStringList> LegacySettings::stringList(const QString &key) const
{
    if (!contains(key))
        return std::nullopt;
    const QVariant v = value(key);
    // The settings file keeps a list of one text as that text and an empty list as no value.
    if (!v.isValid())
        return QStringList();
    if (v.typeId() == QMetaType::QString)
        return QStringList{v.toString()};
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant &item : v.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            out.append(item.toString());
        }
        return out;
    }
    return std::nullopt;
}

LegacySettings &LegacySettings::current()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<QSettingsLegacySettings>();
    return *s;
}

std::unique_ptr<LegacySettings> LegacySettings::install(std::unique_ptr<LegacySettings> settings)
{
    auto previous = std::move(slot());
    slot() = std::move(settings);
    return previous;
}

bool QSettingsLegacySettings::contains(const QString &key) const
{
    const std::optional<QSettings> settings = userSettings();
    return settings && settings->contains(key);
}

QVariant QSettingsLegacySettings::value(const QString &key) const
{
    const std::optional<QSettings> settings = userSettings();
    return settings ? settings->value(key) : QVariant();
}

void QSettingsLegacySettings::remove(const QString &key)
{
    std::optional<QSettings> settings = userSettings();
    if (!settings)
        return;
    settings->remove(key);
    settings->sync();
}

ScopedInMemoryLegacySettings::ScopedInMemoryLegacySettings()
{
    auto settings = std::make_unique<InMemoryLegacySettings>();
    m_settings = settings.get();
    m_previous = LegacySettings::install(std::move(settings));
}

ScopedInMemoryLegacySettings::~ScopedInMemoryLegacySettings()
{
    LegacySettings::install(std::move(m_previous));
}

}
