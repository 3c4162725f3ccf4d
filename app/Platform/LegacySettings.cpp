#include "Platform/LegacySettings.h"

#include <QSettings>

namespace AppPlatform {

namespace {
std::unique_ptr<LegacySettings> &slot()
{
    static std::unique_ptr<LegacySettings> settings;
    return settings;
}

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sorvane"),
                     QStringLiteral("Sorvane"));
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
    return userSettings().contains(key);
}

QVariant QSettingsLegacySettings::value(const QString &key) const
{
    return userSettings().value(key);
}

void QSettingsLegacySettings::remove(const QString &key)
{
    QSettings s = userSettings();
    s.remove(key);
    s.sync();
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
