/*
 * Converts a BackupManifest to and from JSON, and to and from the bytes of a manifest file. toJson
 * writes each field under the member name that rawValue gives its CodingKeys case. fromJson reads
 * the fields back through an ObjectReader, and finish then turns the built value into either the
 * result or an error. decodeFile parses the bytes, requires a top-level object and hands it to
 * fromJson; encodedFile pretty-prints the object from toJson. allCodingKeys and rawValue must stay
 * in step, since looking a key up from its text goes through both.
 */
#include "Models/BackupManifest.h"

#include "Platform/Json/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

using Platform::Json::ObjectReader;

namespace {

// Every member name comes from rawValue, so writing and reading cannot disagree on a name.
QString key(BackupManifest::CodingKeys k)
{
    return rawValue(k);
}

}

BackupManifest::BackupManifest(const QString &appVersion, const QString &deviceName, const QString &macOSVersion,
                               const QDateTime &backupDate, const QStringList &sourceFolders,
                               const QString &destinationPath, const QStringList &installedApps,
                               const QString &shellInfo, const QMap<QString, bool> &dotfilesPresent,
                               const QString &notes)
    : appVersion(appVersion)
    , deviceName(deviceName)
    , macOSVersion(macOSVersion)
    , backupDate(backupDate)
    , sourceFolders(sourceFolders)
    , destinationPath(destinationPath)
    , installedApps(installedApps)
    , shellInfo(shellInfo)
    , dotfilesPresent(dotfilesPresent)
    , notes(notes)
{
}

// Lists every case in declaration order; a case left out here can never be found by
// codingKeyFromRawValue.
QList<BackupManifest::CodingKeys> allCodingKeys()
{
    using K = BackupManifest::CodingKeys;
    return {K::appVersion,      K::deviceName,    K::macOSVersion, K::backupDate,      K::sourceFolders,
            K::destinationPath, K::installedApps, K::shellInfo,    K::dotfilesPresent, K::notes};
}

QString rawValue(BackupManifest::CodingKeys k)
{
    using K = BackupManifest::CodingKeys;
    // There is no default, so every declared case returns its own text.
    switch (k) {
    case K::appVersion:
        return QStringLiteral("appVersion");
    case K::deviceName:
        return QStringLiteral("deviceName");
    case K::macOSVersion:
        return QStringLiteral("macOSVersion");
    case K::backupDate:
        return QStringLiteral("backupDate");
    case K::sourceFolders:
        return QStringLiteral("sourceFolders");
    case K::destinationPath:
        return QStringLiteral("destinationPath");
    case K::installedApps:
        return QStringLiteral("installedApps");
    case K::shellInfo:
        return QStringLiteral("shellInfo");
    case K::dotfilesPresent:
        return QStringLiteral("dotfilesPresent");
    case K::notes:
        return QStringLiteral("notes");
    }
    // Reached only for a value outside the declared cases, which then has an empty name.
    return {};
}

std::optional<BackupManifest::CodingKeys> codingKeyFromRawValue(QStringView text)
{
    // Searches allCodingKeys for the case whose rawValue matches text.
    return Platform::Json::caseFromRawValue(allCodingKeys(), rawValue, text);
}

QJsonObject BackupManifest::toJson() const
{
    using K = CodingKeys;
    // The QMap's keys become member names and its flags become JSON booleans, so a dotfile name
    // appears once.
    QJsonObject dotfiles;
    for (auto it = dotfilesPresent.cbegin(); it != dotfilesPresent.cend(); ++it)
        dotfiles.insert(it.key(), it.value());
    QJsonObject object;
    object.insert(key(K::appVersion), appVersion);
    object.insert(key(K::deviceName), deviceName);
    object.insert(key(K::macOSVersion), macOSVersion);
    // The date goes out as text from dateText; fromJson accepts only whole-second ISO 8601, so
    // both sides must keep that form.
    object.insert(key(K::backupDate), Platform::Json::dateText(backupDate));
    object.insert(key(K::sourceFolders), QJsonArray::fromStringList(sourceFolders));
    object.insert(key(K::destinationPath), destinationPath);
    object.insert(key(K::installedApps), QJsonArray::fromStringList(installedApps));
    object.insert(key(K::shellInfo), shellInfo);
    object.insert(key(K::dotfilesPresent), dotfiles);
    object.insert(key(K::notes), notes);
    return object;
}

std::optional<BackupManifest> BackupManifest::fromJson(const QJsonValue &value, QString *error)
{
    using K = CodingKeys;
    // Each read below goes through this reader; finish decides at the end whether m or the failure
    // is returned.
    ObjectReader reader(value);
    BackupManifest m;
    m.appVersion = reader.string(key(K::appVersion));
    m.deviceName = reader.string(key(K::deviceName));
    m.macOSVersion = reader.string(key(K::macOSVersion));
    m.backupDate = reader.date(key(K::backupDate));
    m.sourceFolders = reader.stringList(key(K::sourceFolders));
    m.destinationPath = reader.string(key(K::destinationPath));
    m.installedApps = reader.stringList(key(K::installedApps));
    m.shellInfo = reader.string(key(K::shellInfo));
    // The reader gives this member only as a JSON value, so each entry's type is checked here by
    // hand.
    const QJsonObject dotfiles = reader.objectValue(key(K::dotfilesPresent)).toObject();
    // The loop never starts if an earlier read has already failed, and it stops at the first
    // non-boolean entry. For example, {"zshrc": true, "vimrc": "yes"} inserts zshrc, then fails
    // with a path ending in ".vimrc: expected true or false".
    for (auto it = dotfiles.constBegin(); it != dotfiles.constEnd() && reader.ok(); ++it) {
        if (!it.value().isBool()) {
            reader.fail(reader.memberPath(key(K::dotfilesPresent)) + QLatin1Char('.') + it.key()
                        + QStringLiteral(": expected true or false"));
            break;
        }
        m.dotfilesPresent.insert(it.key(), it.value().toBool());
    }
    // notes is still read after a failure; the result is settled only by finish.
    m.notes = reader.string(key(K::notes));
    return reader.finish(std::move(m), error);
}

QByteArray BackupManifest::encodedFile() const
{
    return Platform::Json::encodePretty(QJsonDocument(toJson()), true);
}

std::optional<BackupManifest> BackupManifest::decodeFile(const QByteArray &bytes, QString *error)
{
    // A parse failure returns here, leaving the error text to parseDocument.
    const std::optional<QJsonDocument> document = Platform::Json::parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    // Valid JSON whose top level is an array or a scalar is rejected with this message, which is
    // written only when the caller passed a pointer.
    if (!document->isObject()) {
        if (error)
            *error = QStringLiteral("The manifest is not a JSON object");
        return std::nullopt;
    }
    return fromJson(document->object(), error);
}
