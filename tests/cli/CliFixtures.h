#pragma once

// The configuration file as the tool finds it: written straight into the test's data folder in
// the shared JSON form, and read back the same way, so tests see exactly what is on disk.

#include "BackupItems.h"
#include "TestHome.h"

#include "Models/Models.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

inline QString configPath(const TestHome &home)
{
    return home.sorvaneDataFolder() + "/config.json";
}

inline bool writeConfig(const TestHome &home, const AppConfiguration &config)
{
    return TestFiles::write(configPath(home), QJsonDocument(config.toJson()).toJson());
}

inline std::optional<AppConfiguration> readConfig(const TestHome &home)
{
    const QByteArray bytes = TestFiles::read(configPath(home));
    if (bytes.isEmpty())
        return std::nullopt;
    return AppConfiguration::fromJson(QJsonDocument::fromJson(bytes).object());
}

inline void removeConfig(const TestHome &home)
{
    QFile::remove(configPath(home));
}

// An object's keys in sorted order, to compare a JSON answer's shape.
inline QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// A whole-second UTC time, as dates come back from the JSON files.
inline QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}
