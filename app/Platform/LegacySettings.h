#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

namespace AppPlatform {

// The settings an older version kept in the application's user defaults. The application only
// reads them once to migrate them, and removes one key when it did.
class LegacySettings
{
public:
    virtual ~LegacySettings() = default;
    virtual bool contains(const QString &key) const = 0;
    virtual QVariant value(const QString &key) const = 0;
    virtual void remove(const QString &key) = 0;

    // Raw bytes stored under a key (a byte array, or text taken as UTF-8); empty when absent.
    QByteArray data(const QString &key) const;
    // A list of texts stored under a key; no value when absent or not a list of texts.
    std::optional<QStringList> stringList(const QString &key) const;

    static LegacySettings &current();
    // Installs a reader (nullptr restores the default) and returns the previous one.
    static std::unique_ptr<LegacySettings> install(std::unique_ptr<LegacySettings> settings);
};

// The user's own settings file through QSettings (organisation and application "Sorvane").
class QSettingsLegacySettings : public LegacySettings
{
public:
    bool contains(const QString &key) const override;
    QVariant value(const QString &key) const override;
    void remove(const QString &key) override;
};

// Settings held in memory, for tests.
class InMemoryLegacySettings : public LegacySettings
{
public:
    QMap<QString, QVariant> values;
    bool contains(const QString &key) const override { return values.contains(key); }
    QVariant value(const QString &key) const override { return values.value(key); }
    void remove(const QString &key) override { values.remove(key); }
};

class ScopedInMemoryLegacySettings
{
public:
    ScopedInMemoryLegacySettings();
    ~ScopedInMemoryLegacySettings();
    ScopedInMemoryLegacySettings(const ScopedInMemoryLegacySettings &) = delete;
    ScopedInMemoryLegacySettings &operator=(const ScopedInMemoryLegacySettings &) = delete;
    InMemoryLegacySettings *operator->() { return m_settings; }
    InMemoryLegacySettings &settings() { return *m_settings; }

private:
    InMemoryLegacySettings *m_settings;
    std::unique_ptr<LegacySettings> m_previous;
};

}
