#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include "Models/BackupProblem.h"

#include <optional>

// The values in which the backup core, the windowed application and the command-line tool
// speak about a backup. Plain values: copied, never shared. Derived values are worked out on
// every call. The default constructors give empty values for containers and queued signals;
// a value the system builds always comes from the full constructors.

// One folder to protect. Compared over all three fields: the same folder switched off is a
// different value.
struct BackupSource
{
    QUuid id;
    QUrl url;
    bool isEnabled = false;

    BackupSource() = default;
    BackupSource(const QUuid &id, const QUrl &url, bool isEnabled);

    QString displayName() const; // last path component of url
    QString icon() const;        // system symbol chosen by the folder's name

    QJsonObject toJson() const;
    static std::optional<BackupSource> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                const QString &path = QString());

    friend bool operator==(const BackupSource &a, const BackupSource &b)
    {
        return a.id == b.id && a.url == b.url && a.isEnabled == b.isEnabled;
    }
    friend bool operator!=(const BackupSource &a, const BackupSource &b) { return !(a == b); }
};
size_t qHash(const BackupSource &source, size_t seed = 0);

// One built-in offer of a folder below the home folder. The configuration remembers switched-on
// offers by name, so the record has no JSON form.
struct RecommendedFolder
{
    QUuid id;
    QString name;
    QString relativePath;
    QString description;
    QString icon;
    bool isEnabled = false;

    RecommendedFolder() = default;
    RecommendedFolder(const QString &name, const QString &relativePath, const QString &description, const QString &icon,
                      bool isEnabled);

    // Home folder joined with relativePath, read afresh on every call; ends with "/" when an
    // existing folder is found there.
    QUrl url() const;
    // Whether anything is at url's path (a symbolic link counts when its target exists).
    bool exists() const;
    // A new source with a fresh id on every call — never keep it as a stable key.
    BackupSource asBackupSource() const;
};

// Where backups are written.
struct BackupDestination
{
    QUuid id;
    QUrl url;

    BackupDestination() = default;
    BackupDestination(const QUuid &id, const QUrl &url);

    QString displayName() const; // last path component of url
    QString path() const;        // file-system path of url, without a final slash

    QJsonObject toJson() const;
    static std::optional<BackupDestination> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                     const QString &path = QString());

    friend bool operator==(const BackupDestination &a, const BackupDestination &b)
    {
        return a.id == b.id && a.url == b.url;
    }
    friend bool operator!=(const BackupDestination &a, const BackupDestination &b) { return !(a == b); }
};
size_t qHash(const BackupDestination &destination, size_t seed = 0);

// The file system a run wrote its backup onto, for the destination it was run for: what lets a
// later check tell a drive that is not connected from the folder its mount leaves behind.
struct DestinationDrive
{
    QUuid destinationId;      // the destination of the run; one chosen anew has another id
    quint64 device = 0;       // the device number of the destination folder
    quint64 fileSystemId = 0; // the file system's own id, as statvfs gives it; 0 when none
};

// The drive of the last run as the configuration keeps it, with the report that run wrote onto it:
// the same drive plugged in under another device number still holds that report.
struct RecordedDrive
{
    DestinationDrive drive;
    QUuid reportId;
    QDateTime reportStartedAt;
};

// One requested run. Disabled sources may be among its sources; the pipeline leaves them out.
struct BackupJob
{
    QUuid id;
    QList<BackupSource> sources;
    BackupDestination destination;
    QDateTime startedAt;
    // The drive the last run wrote onto: the run checks the destination against it before its
    // first write, as the check before the run did. None for a first backup.
    std::optional<RecordedDrive> lastDrive;

    BackupJob() = default;
    BackupJob(const QList<BackupSource> &sources, const BackupDestination &destination, const QDateTime &startedAt);
};

// The live counters of one run.
struct BackupProgress
{
    QString currentFile;
    qint64 filesCopied = 0;
    qint64 filesSkipped = 0;
    qint64 totalFilesEstimate = 0;
    qint64 bytesCopied = 0;
    QStringList errors;
    // Once every file is copied, while the run waits for the drive to store what it took into
    // memory: a long wait on a slow drive must not look like a hang.
    bool finishing = false;
    qint64 bytesLeftToWrite = -1; // while finishing; -1 when the system does not tell

    BackupProgress() = default;

    // (copied + skipped) / estimate, at most 1; 0 while the estimate is unknown.
    double fractionCompleted() const;
    QString copiedSizeFormatted() const;
    // "Finishing… 12.3 MB left to write" (or "Finishing…" alone while that is not known): what
    // both programs show in place of the file name while finishing.
    QString finishingText() const;
};

// The result of one run; built once when the run ends.
struct BackupReport
{
    QUuid id;
    QUuid jobId;
    QDateTime startedAt;
    QDateTime completedAt;
    QStringList sourcePaths;
    QString destinationPath;
    QString personalFilesPath;
    qint64 filesCopied = 0;
    qint64 filesSkipped = 0;
    qint64 bytesCopied = 0;
    QStringList errors;
    QString manifestPath; // or "Failed" when the manifest could not be written
    // What each of errors is about, in the same order (BackupOutcome decides by these). Empty in
    // a report of an older run, which kept only the words; a list of another length is not used.
    QList<BackupProblem::Kind> errorKinds;
    // Why the run failed on the destination's side, in the words of its first such problem
    // ("The backup drive is full."); empty when it did not.
    QString failureReason;
    // The drive the run wrote onto; none in a report of an older run.
    std::optional<DestinationDrive> destinationDrive;

    BackupReport() = default;
    BackupReport(const QUuid &jobId, const QDateTime &startedAt, const QDateTime &completedAt,
                 const QStringList &sourcePaths, const QString &destinationPath, const QString &personalFilesPath,
                 qint64 filesCopied, qint64 filesSkipped, qint64 bytesCopied, const QStringList &errors,
                 const QString &manifestPath);

    // completedAt - startedAt in seconds; negative when the clock went backwards.
    double durationSeconds() const;
    QString copiedSizeFormatted() const;
    // The one time every text names the run by: its end, when what it copied was in the backup
    // (the time of the last backup, too). Only the report files' names keep its start.
    const QDateTime &timeShown() const { return completedAt; }

    // Adds one problem, its words and its kind.
    void addProblem(BackupProblem::Kind kind, const QString &words);

    // With ErrorTexts::leftEmpty the errors member is an empty array, for writers that give the
    // texts to Platform::Json::encodePretty as a TextListMember rather than copy them.
    enum class ErrorTexts { included, leftEmpty };
    QJsonObject toJson(ErrorTexts errorTexts = ErrorTexts::included) const;
    static std::optional<BackupReport> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                const QString &path = QString());
};

// One dated copy found inside a backup folder.
struct BackupSnapshot
{
    QUuid id;
    QDateTime date;
    QUrl folderURL;

    BackupSnapshot() = default;
    BackupSnapshot(const QDateTime &date, const QUrl &folderURL);

    QString label() const; // medium date and short time, user's locale and time zone
};

// A warning shown to the user.
struct RiskAlert
{
    enum class Severity { low, medium, high };

    QUuid id;
    QString title;
    QString message;
    Severity severity = Severity::low;

    RiskAlert() = default;
    RiskAlert(const QString &title, const QString &message, Severity severity);
};

enum class BackupStatus { idle, backingUp, completed, failed, warning };

QList<BackupStatus> allBackupStatuses();
QString rawValue(BackupStatus status);
std::optional<BackupStatus> backupStatusFromRawValue(QStringView text); // exact, case-sensitive
QString icon(BackupStatus status);
QJsonValue toJson(BackupStatus status);
std::optional<BackupStatus> backupStatusFromJson(const QJsonValue &value, QString *error = nullptr);

// The persisted settings: the whole content of config.json.
struct AppConfiguration
{
    std::optional<BackupDestination> selectedDestination;
    QList<BackupSource> customSources;
    QStringList enabledRecommendedFolders;
    std::optional<BackupReport> lastReport;
    std::optional<QDateTime> lastBackupTime;

    AppConfiguration() = default; // the empty configuration
    AppConfiguration(const std::optional<BackupDestination> &selectedDestination,
                     const QList<BackupSource> &customSources, const QStringList &enabledRecommendedFolders,
                     const std::optional<BackupReport> &lastReport, const std::optional<QDateTime> &lastBackupTime);

    // The two lists are always written; an empty optional is left out, never null.
    QJsonObject toJson(BackupReport::ErrorTexts reportErrorTexts = BackupReport::ErrorTexts::included) const;
    // The lists are required; the optionals are taken when present and not null.
    static std::optional<AppConfiguration> fromJson(const QJsonValue &value, QString *error = nullptr);
};

Q_DECLARE_METATYPE(BackupSource)
Q_DECLARE_METATYPE(BackupDestination)
Q_DECLARE_METATYPE(BackupJob)
Q_DECLARE_METATYPE(BackupProgress)
Q_DECLARE_METATYPE(BackupReport)
Q_DECLARE_METATYPE(BackupSnapshot)
Q_DECLARE_METATYPE(RiskAlert)
Q_DECLARE_METATYPE(AppConfiguration)
