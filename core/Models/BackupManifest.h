#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What a backup says about the machine it came from, written beside the copied files as
// "recovery-manifest.json" and read back on a new machine. Metadata only: no application,
// no file content, no dotfile content.
struct BackupManifest
{
    // The JSON member names, one per field in field order.
    enum class CodingKeys {
        appVersion,
        deviceName,
        macOSVersion,
        backupDate,
        sourceFolders,
        destinationPath,
        installedApps,
        shellInfo,
        dotfilesPresent,
        notes,
    };

    QString appVersion;
    QString deviceName;
    QString macOSVersion;
    QDateTime backupDate;
    QStringList sourceFolders;
    QString destinationPath;
    QStringList installedApps;
    QString shellInfo;
    QMap<QString, bool> dotfilesPresent;
    QString notes;

    BackupManifest() = default;
    BackupManifest(const QString &appVersion, const QString &deviceName, const QString &macOSVersion,
                   const QDateTime &backupDate, const QStringList &sourceFolders, const QString &destinationPath,
                   const QStringList &installedApps, const QString &shellInfo,
                   const QMap<QString, bool> &dotfilesPresent, const QString &notes);

    QJsonObject toJson() const;
    // All ten members are required; a missing one, a null, a wrong type or a date that is not
    // whole-second ISO 8601 fails the whole read. Other members are ignored.
    static std::optional<BackupManifest> fromJson(const QJsonValue &value, QString *error = nullptr);

    // The file's bytes: pretty-printed, members sorted at every level, "/" escaped.
    QByteArray encodedFile() const;
    // Reads a whole manifest file's bytes.
    static std::optional<BackupManifest> decodeFile(const QByteArray &bytes, QString *error = nullptr);
};

QList<BackupManifest::CodingKeys> allCodingKeys();
QString rawValue(BackupManifest::CodingKeys key);
std::optional<BackupManifest::CodingKeys> codingKeyFromRawValue(QStringView text); // exact

Q_DECLARE_METATYPE(BackupManifest)
