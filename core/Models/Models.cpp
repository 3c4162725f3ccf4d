/*
 * Implements the backup model value types: sources, recommended folders, destinations, jobs,
 * progress, reports, snapshots, alerts, status and the saved configuration. Each decoder reads its
 * fields through an ObjectReader, given a path that names where the value sits, and returns
 * whatever the reader's finish gives for the built value and error. AppConfiguration::fromJson
 * nests the decoders of sources, the destination and the last report, passing each a key path for
 * its errors. A report keeps its error words and error kinds side by side, and writes the kinds as
 * one string of letters. It also keeps an optional failure reason and destination drive, read
 * outside the reader so that reports lacking them still decode.
 */
#include "Models/Models.h"

#include "Platform/Json/JsonCoding.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/DateText.h"
#include "Platform/Text/PathText.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

using Platform::Json::ObjectReader;

namespace {

// The last path component the way the platform names it: a final slash does not count, and
// the root folder is "/".
QString lastPathComponent(const QUrl &url)
{
    // A local file URL is named by its file-system path and any other URL by its URL path;
    // trailing slashes go first, so "/Users/a/Documents/" gives "Documents".
    return Platform::lastPathComponent(
        Platform::withoutTrailingSlashes(url.isLocalFile() ? url.toLocalFile() : url.path()));
}

} // namespace

// ---- BackupSource ----------------------------------------------------------------------------

BackupSource::BackupSource(const QUuid &id, const QUrl &url, bool isEnabled)
    : id(id)
    , url(url)
    , isEnabled(isEnabled) { }

QString BackupSource::displayName() const
{
    return lastPathComponent(url);
}

QString BackupSource::icon() const
{
    const QString name = lastPathComponent(url).toLower();
    // Lowercased first, so "Documents" and "DOCUMENTS" pick the same icon; any other name gets the
    // folder icon.
    if (name == QLatin1String("documents"))
        return QStringLiteral("doc.fill");
    if (name == QLatin1String("desktop"))
        return QStringLiteral("menubar.rectangle");
    if (name == QLatin1String("pictures"))
        return QStringLiteral("photo.fill");
    return QStringLiteral("folder.fill");
}

QJsonObject BackupSource::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), Platform::Json::uuidText(id)},
        {QStringLiteral("url"), Platform::Json::urlText(url)},
        {QStringLiteral("isEnabled"), isEnabled},
    };
}

std::optional<BackupSource> BackupSource::fromJson(const QJsonValue &value, QString *error, const QString &path)
{
    ObjectReader r(value, path);
    const QUuid id = r.uuid(QStringLiteral("id"));
    const QUrl url = r.url(QStringLiteral("url"));
    const bool enabled = r.boolean(QStringLiteral("isEnabled"));
    // All three fields are read before finish is called, so the reader sees every field read for
    // the source.
    return r.finish(BackupSource(id, url, enabled), error);
}

size_t qHash(const BackupSource &source, size_t seed)
{
    // Hashes every field, id, url and isEnabled, with the seed.
    return qHashMulti(seed, source.id, source.url, source.isEnabled);
}

// ---- RecommendedFolder -----------------------------------------------------------------------

RecommendedFolder::RecommendedFolder(const QString &name, const QString &relativePath, const QString &description,
                                     const QString &icon, bool isEnabled)
    : id(QUuid::createUuid())
    , name(name)
    , relativePath(relativePath)
    , description(description)
    , icon(icon)
    , isEnabled(isEnabled)
{
}

QUrl RecommendedFolder::url() const
{
    // The path is built from the home folder on each call: home "/Users/a" with relativePath
    // "Documents" gives "/Users/a/Documents". An empty relativePath stands for the home folder
    // itself.
    QString path = Platform::homeDirectory();
    if (!relativePath.isEmpty()) {
        // Adds a slash only when the home path lacks one, so the two parts are never joined by two
        // slashes.
        if (!path.endsWith(u'/'))
            path += u'/';
        path += relativePath;
    }
    // The trailing slash is added only when a folder is there on disk at the time of the call, so
    // a missing folder's URL has none.
    if (!path.endsWith(u'/') && QFileInfo(path).isDir())
        path += u'/';
    return QUrl::fromLocalFile(path);
}

bool RecommendedFolder::exists() const
{
    // Looks at the disk on every call, and url() does as well, so the result can change between
    // calls.
    return QFileInfo::exists(url().toLocalFile());
}

BackupSource RecommendedFolder::asBackupSource() const
{
    // A new id is made on each call, so two calls give sources that differ in id. The source is
    // always enabled.
    return BackupSource(QUuid::createUuid(), url(), true);
}

// ---- BackupDestination -----------------------------------------------------------------------

BackupDestination::BackupDestination(const QUuid &id, const QUrl &url) : id(id), url(url) { }

QString BackupDestination::displayName() const
{
    return lastPathComponent(url);
}

QString BackupDestination::path() const
{
    return Platform::localPath(url);
}

QJsonObject BackupDestination::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), Platform::Json::uuidText(id)},
        {QStringLiteral("url"), Platform::Json::urlText(url)},
    };
}

std::optional<BackupDestination> BackupDestination::fromJson(const QJsonValue &value, QString *error,
                                                             const QString &path)
{
    ObjectReader r(value, path);
    const QUuid id = r.uuid(QStringLiteral("id"));
    const QUrl url = r.url(QStringLiteral("url"));
    return r.finish(BackupDestination(id, url), error);
}

size_t qHash(const BackupDestination &destination, size_t seed)
{
    // Hashes id and url with the seed.
    return qHashMulti(seed, destination.id, destination.url);
}

// ---- BackupJob, BackupProgress ---------------------------------------------------------------

BackupJob::BackupJob(const QList<BackupSource> &sources, const BackupDestination &destination,
                     const QDateTime &startedAt)
    : id(QUuid::createUuid())
    , sources(sources)
    , destination(destination)
    , startedAt(startedAt)
{
}

double BackupProgress::fractionCompleted() const
{
    // An estimate of 0 or less gives 0, so nothing is divided by zero before the count is known.
    if (totalFilesEstimate <= 0)
        return 0.0;
    // Skipped files count as progress: 30 copied and 10 skipped of an estimate of 50 gives 0.8.
    // More files than estimated would go past 1, so the result is capped there.
    const double fraction = double(filesCopied + filesSkipped) / double(totalFilesEstimate);
    return fraction > 1.0 ? 1.0 : fraction;
}

QString BackupProgress::copiedSizeFormatted() const
{
    return Platform::formatByteCount(bytesCopied);
}

QString BackupProgress::finishingText() const
{
    const QString finishing = QStringLiteral("Finishing\u2026");
    // A negative count leaves just the word "Finishing…". A count of 0 or more is written after
    // it, for example "Finishing… 12 MB left to write".
    return bytesLeftToWrite < 0 ? finishing
                                : finishing + QLatin1Char(' ') + Platform::formatByteCount(bytesLeftToWrite)
                                      + QStringLiteral(" left to write");
}

// ---- BackupReport ----------------------------------------------------------------------------

BackupReport::BackupReport(const QUuid &jobId, const QDateTime &startedAt, const QDateTime &completedAt,
                           const QStringList &sourcePaths, const QString &destinationPath,
                           const QString &personalFilesPath, qint64 filesCopied, qint64 filesSkipped,
                           qint64 bytesCopied, const QStringList &errors, const QString &manifestPath)
    : id(QUuid::createUuid())
    , jobId(jobId)
    , startedAt(startedAt)
    , completedAt(completedAt)
    , sourcePaths(sourcePaths)
    , destinationPath(destinationPath)
    , personalFilesPath(personalFilesPath)
    , filesCopied(filesCopied)
    , filesSkipped(filesSkipped)
    , bytesCopied(bytesCopied)
    , errors(errors)
    , manifestPath(manifestPath)
{
}

double BackupReport::durationSeconds() const
{
    // Milliseconds over 1000: 90,500 ms gives 90.5 seconds. A completion before the start gives a
    // negative figure.
    return double(startedAt.msecsTo(completedAt)) / 1000.0;
}

QString BackupReport::copiedSizeFormatted() const
{
    return Platform::formatByteCount(bytesCopied);
}

void BackupReport::addProblem(BackupProblem::Kind kind, const QString &words)
{
    // Words and kinds are always appended together, so both lists keep the same length and each
    // kind sits at its problem's index.
    errors << words;
    errorKinds << kind;
}

namespace {

// One letter for each kind, in the list's order; an empty list gives an empty string.
QString kindLetters(const QList<BackupProblem::Kind> &kinds)
{
    QString letters;
    letters.reserve(kinds.size());
    for (const BackupProblem::Kind kind : kinds)
        letters += BackupProblem::letter(kind);
    return letters;
}

// Letters no kind has leave the whole list out: the outcome then goes by the words alone.
QList<BackupProblem::Kind> kindsOfLetters(const QString &letters)
{
    QList<BackupProblem::Kind> kinds;
    kinds.reserve(letters.size());
    // A single letter that fromLetter rejects gives an empty list, never a shorter one, so kinds
    // never shift against the errors they stand beside.
    for (const QChar c : letters) {
        const std::optional<BackupProblem::Kind> kind = BackupProblem::fromLetter(c);
        if (!kind)
            return {};
        kinds << *kind;
    }
    return kinds;
}

// A record that does not read whole is none: the check it serves then has nothing to go by.
std::optional<DestinationDrive> driveFromJson(const QJsonValue &value)
{
    // Anything that is not an object, including a missing key, gives no drive.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing or malformed id parses to the null UUID and is refused below.
    const QUuid id = QUuid::fromString(object.value(QStringLiteral("destinationId")).toString());
    bool deviceRead = false;
    bool idRead = false;
    // Both numbers are read as hexadecimal texts, as toJson writes them. A missing key gives an
    // empty text, which fails to parse and leaves its flag false.
    DestinationDrive drive{id, object.value(QStringLiteral("device")).toString().toULongLong(&deviceRead, 16),
                           object.value(QStringLiteral("fileSystemId")).toString().toULongLong(&idRead, 16)};
    // The drive counts only when all three parts were read.
    if (id.isNull() || !deviceRead || !idRead)
        return std::nullopt;
    return drive;
}

}

QJsonObject BackupReport::toJson(ErrorTexts errorTexts) const
{
    // With any ErrorTexts value other than included, the errors array is written empty while
    // errorKinds keeps every letter.
    QJsonObject object{
        {QStringLiteral("id"), Platform::Json::uuidText(id)},
        {QStringLiteral("jobId"), Platform::Json::uuidText(jobId)},
        {QStringLiteral("startedAt"), Platform::Json::dateText(startedAt)},
        {QStringLiteral("completedAt"), Platform::Json::dateText(completedAt)},
        {QStringLiteral("sourcePaths"), QJsonArray::fromStringList(sourcePaths)},
        {QStringLiteral("destinationPath"), destinationPath},
        {QStringLiteral("personalFilesPath"), personalFilesPath},
        {QStringLiteral("filesCopied"), filesCopied},
        {QStringLiteral("filesSkipped"), filesSkipped},
        {QStringLiteral("bytesCopied"), bytesCopied},
        {QStringLiteral("errors"),
         errorTexts == ErrorTexts::included ? QJsonArray::fromStringList(errors) : QJsonArray()},
        {QStringLiteral("manifestPath"), manifestPath},
        {QStringLiteral("errorKinds"), kindLetters(errorKinds)},
    };
    // An empty reason is left out and reads back as an empty string, so both round-trip alike.
    if (!failureReason.isEmpty())
        object.insert(QStringLiteral("failureReason"), failureReason);
    if (destinationDrive) {
        // As hexadecimal texts: a JSON number cannot hold every 64-bit value.
        object.insert(QStringLiteral("destinationDrive"),
                      QJsonObject{
                          {QStringLiteral("destinationId"), Platform::Json::uuidText(destinationDrive->destinationId)},
                          {QStringLiteral("device"), QString::number(destinationDrive->device, 16)},
                          {QStringLiteral("fileSystemId"), QString::number(destinationDrive->fileSystemId, 16)},
                      });
    }
    return object;
}

std::optional<BackupReport> BackupReport::fromJson(const QJsonValue &value, QString *error, const QString &path)
{
    // Each field below is read in turn through the reader r.
    ObjectReader r(value, path);
    BackupReport report;
    report.id = r.uuid(QStringLiteral("id"));
    report.jobId = r.uuid(QStringLiteral("jobId"));
    report.startedAt = r.date(QStringLiteral("startedAt"));
    report.completedAt = r.date(QStringLiteral("completedAt"));
    report.sourcePaths = r.stringList(QStringLiteral("sourcePaths"));
    report.destinationPath = r.string(QStringLiteral("destinationPath"));
    report.personalFilesPath = r.string(QStringLiteral("personalFilesPath"));
    report.filesCopied = r.integer(QStringLiteral("filesCopied"));
    report.filesSkipped = r.integer(QStringLiteral("filesSkipped"));
    report.bytesCopied = r.integer(QStringLiteral("bytesCopied"));
    report.errors = r.stringList(QStringLiteral("errors"));
    report.manifestPath = r.string(QStringLiteral("manifestPath"));
    // Added later than the rest: a report of an older run has neither, and still decodes.
    const QJsonObject &object = r.object();
    // Only a string is taken. A missing or non-string value leaves errorKinds empty and does not
    // fail the decode, since it is read straight from the object and not through the reader.
    if (const QJsonValue kinds = object.value(QStringLiteral("errorKinds")); kinds.isString())
        report.errorKinds = kindsOfLetters(kinds.toString());
    if (const QJsonValue reason = object.value(QStringLiteral("failureReason")); reason.isString())
        report.failureReason = reason.toString();
    // A missing or partly read record gives no drive, and the decode goes on.
    report.destinationDrive = driveFromJson(object.value(QStringLiteral("destinationDrive")));
    return r.finish(std::move(report), error);
}

// ---- BackupSnapshot, RiskAlert ---------------------------------------------------------------

BackupSnapshot::BackupSnapshot(const QDateTime &date, const QUrl &folderURL)
    : id(QUuid::createUuid())
    , date(date)
    , folderURL(folderURL)
{
}

QString BackupSnapshot::label() const
{
    // The label is the snapshot's date, written as a medium date with a short time.
    return Platform::DateText::mediumDateShortTime(date);
}

RiskAlert::RiskAlert(const QString &title, const QString &message, Severity severity)
    : id(QUuid::createUuid())
    , title(title)
    , message(message)
    , severity(severity)
{
}

// ---- BackupStatus ----------------------------------------------------------------------------

QList<BackupStatus> allBackupStatuses()
{
    // The texts are looked up in this list's order when they are read back.
    return {BackupStatus::idle, BackupStatus::backingUp, BackupStatus::completed, BackupStatus::failed,
            BackupStatus::warning};
}

QString rawValue(BackupStatus status)
{
    // These texts are what toJson stores, so changing one changes the saved value: a status stored
    // under the old text would no longer read back.
    switch (status) {
    case BackupStatus::idle:
        return QStringLiteral("Idle");
    case BackupStatus::backingUp:
        return QStringLiteral("Backing Up...");
    case BackupStatus::completed:
        return QStringLiteral("Completed");
    case BackupStatus::failed:
        return QStringLiteral("Failed");
    case BackupStatus::warning:
        return QStringLiteral("Action Required");
    }
    return QString();
}

std::optional<BackupStatus> backupStatusFromRawValue(QStringView text)
{
    return Platform::Json::caseFromRawValue(allBackupStatuses(), rawValue, text);
}

QString icon(BackupStatus status)
{
    switch (status) {
    case BackupStatus::idle:
        return QStringLiteral("checkmark.circle.fill");
    case BackupStatus::backingUp:
        return QStringLiteral("arrow.clockwise.circle.fill");
    case BackupStatus::completed:
        return QStringLiteral("checkmark.circle.fill");
    case BackupStatus::failed:
        return QStringLiteral("exclamationmark.circle.fill");
    case BackupStatus::warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return QString();
}

QJsonValue toJson(BackupStatus status)
{
    return rawValue(status);
}

std::optional<BackupStatus> backupStatusFromJson(const QJsonValue &value, QString *error)
{
    // Only a string equal to one of the raw texts is accepted; any other value fills error when a
    // pointer is given.
    if (value.isString()) {
        if (const auto status = backupStatusFromRawValue(value.toString()))
            return status;
    }
    if (error)
        *error = QStringLiteral("Expected one of the backup status texts.");
    return std::nullopt;
}

// ---- AppConfiguration ------------------------------------------------------------------------

AppConfiguration::AppConfiguration(const std::optional<BackupDestination> &selectedDestination,
                                   const QList<BackupSource> &customSources,
                                   const QStringList &enabledRecommendedFolders,
                                   const std::optional<BackupReport> &lastReport,
                                   const std::optional<QDateTime> &lastBackupTime)
    : selectedDestination(selectedDestination)
    , customSources(customSources)
    , enabledRecommendedFolders(enabledRecommendedFolders)
    , lastReport(lastReport)
    , lastBackupTime(lastBackupTime)
{
}

QJsonObject AppConfiguration::toJson(BackupReport::ErrorTexts reportErrorTexts) const
{
    // The destination, last report and last backup time are written only when present;
    // customSources and enabledRecommendedFolders are always written, even when empty.
    QJsonObject object;
    if (selectedDestination)
        object.insert(QStringLiteral("selectedDestination"), selectedDestination->toJson());
    QJsonArray sources;
    for (const BackupSource &source : customSources)
        sources.append(source.toJson());
    object.insert(QStringLiteral("customSources"), sources);
    object.insert(QStringLiteral("enabledRecommendedFolders"), QJsonArray::fromStringList(enabledRecommendedFolders));
    if (lastReport)
        object.insert(QStringLiteral("lastReport"), lastReport->toJson(reportErrorTexts));
    if (lastBackupTime)
        object.insert(QStringLiteral("lastBackupTime"), Platform::Json::dateText(*lastBackupTime));
    return object;
}

std::optional<AppConfiguration> AppConfiguration::fromJson(const QJsonValue &value, QString *error)
{
    // Built without a path, as the top-level object.
    ObjectReader r(value);
    AppConfiguration config;
    QString nestedError;

    const QJsonArray sources = r.array(QStringLiteral("customSources"));
    // The loop goes on only while r.ok(), so once r.fail records a source that did not decode, the
    // entries after it are not decoded.
    for (qsizetype i = 0; r.ok() && i < sources.size(); ++i) {
        // An index path such as "customSources[2]" is given to the nested decoder, so its error
        // names the entry.
        const QString where = QStringLiteral("customSources[%1]").arg(i);
        if (const auto source = BackupSource::fromJson(sources.at(i), &nestedError, where))
            config.customSources.append(*source);
        else
            r.fail(nestedError);
    }
    config.enabledRecommendedFolders = r.stringList(QStringLiteral("enabledRecommendedFolders"));

    const QString destinationKey = QStringLiteral("selectedDestination");
    // A missing key leaves selectedDestination empty and is no error; a key that is present but
    // does not decode fails the whole configuration.
    if (r.ok() && r.has(destinationKey)) {
        config.selectedDestination =
            BackupDestination::fromJson(r.object().value(destinationKey), &nestedError, destinationKey);
        if (!config.selectedDestination)
            r.fail(nestedError);
    }
    const QString reportKey = QStringLiteral("lastReport");
    if (r.ok() && r.has(reportKey)) {
        // A stored report that does not decode fails the whole configuration; a missing one only
        // leaves lastReport empty.
        config.lastReport = BackupReport::fromJson(r.object().value(reportKey), &nestedError, reportKey);
        if (!config.lastReport)
            r.fail(nestedError);
    }
    const QString timeKey = QStringLiteral("lastBackupTime");
    // Read through the reader, so a present but unreadable date goes through the reader's own
    // failure handling.
    if (r.ok() && r.has(timeKey))
        config.lastBackupTime = r.date(timeKey);
    return r.finish(std::move(config), error);
}
