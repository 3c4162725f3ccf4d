#include "Services/BackupPlace.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Json/JsonTextArrayCutter.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/System/MachineInfo.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/FolderStream.h"
#include "Services/BackupReportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kOwnFolder = QStringLiteral("Sorvane");
const QString kLatest = QStringLiteral("Latest");
const QString kPersonalFiles = QStringLiteral("Personal Files");
const QString kReports = QStringLiteral("Reports");

// A run writes its report under the first free of these names; a drive holding the recorded
// report holds it under one of the first few.
constexpr int kReportNamesLooked = 8;
// A report with very many problems is large; its texts are skipped, not held, and a file past
// this bound is not the report a run wrote.
constexpr qint64 kReportReadLimit = 512LL * 1024 * 1024;

Platform::FileDescriptor openFolderAt(int at, const QByteArray &name)
{
    return Platform::FileDescriptor(
        ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
}

}

BackupPlace::BackupPlace(const QString &destination) : BackupPlace(destination, Platform::machineName()) { }

BackupPlace::BackupPlace(const QString &destination, const QString &machineName)
    : m_destination(destination)
    , m_machine(machineFolderName(machineName))
{
}

QString BackupPlace::sanitize(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        bool keep = c == U'-' || c == U'_' || c == U' ';
        if (!keep) {
            switch (QChar::category(c)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Number_DecimalDigit:
            case QChar::Number_Letter:
            case QChar::Number_Other:
                keep = true;
                break;
            default:
                break;
            }
        }
        if (keep)
            result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

QString BackupPlace::machineFolderName(const QString &machineName)
{
    // The fallback comes after the name is made safe: ".." or "/" leave nothing, and a name of
    // blanks only would be a folder that no listing shows (and that some disks cannot hold).
    // A file name holds at most 255 bytes; a longer one would fail every run. It is cut after
    // the last whole letter that fits, the same way every run, so the runs share one folder.
    constexpr qsizetype kMostBytes = 255;
    QString safe;
    qsizetype bytes = 0;
    for (const char32_t c : sanitize(machineName).toUcs4()) {
        const QString letter = QString::fromUcs4(&c, 1);
        bytes += QFile::encodeName(letter).size();
        if (bytes > kMostBytes)
            break;
        safe += letter;
    }
    return safe.trimmed().isEmpty() ? QStringLiteral("MyMac") : safe;
}

QString BackupPlace::latest() const
{
    return Platform::joinedPath(m_destination, QFile::decodeName(latestRelative()));
}

QString BackupPlace::personalFiles() const
{
    return Platform::joinedPath(latest(), kPersonalFiles);
}

QString BackupPlace::manifest() const
{
    return Platform::joinedPath(latest(), manifestName());
}

QString BackupPlace::reports() const
{
    return Platform::joinedPath(m_destination, QFile::decodeName(reportsRelative()));
}

QByteArray BackupPlace::ownFolderRelative()
{
    return QFile::encodeName(kOwnFolder);
}

QByteArray BackupPlace::latestRelative() const
{
    return ownFolderRelative() + '/' + QFile::encodeName(m_machine) + '/' + QFile::encodeName(kLatest);
}

QByteArray BackupPlace::personalFilesRelative() const
{
    return latestRelative() + '/' + QFile::encodeName(kPersonalFiles);
}

QByteArray BackupPlace::reportsRelative() const
{
    return ownFolderRelative() + '/' + QFile::encodeName(m_machine) + '/' + QFile::encodeName(kReports);
}

QString BackupPlace::latestName()
{
    return kLatest;
}

QString BackupPlace::personalFilesName()
{
    return kPersonalFiles;
}

QString BackupPlace::reportsFolderOf(const BackupReport &report)
{
    QString latest;
    if (!report.personalFilesPath.isEmpty())
        latest = QFileInfo(report.personalFilesPath).path();
    else if (report.manifestPath.endsWith(u'/' + manifestName()))
        latest = QFileInfo(report.manifestPath).path();
    if (latest.isEmpty())
        return report.destinationPath;
    return QDir::cleanPath(QFileInfo(latest).path() + u'/' + kReports);
}

QString BackupPlace::manifestName()
{
    return QStringLiteral("recovery-manifest.json");
}

Platform::FileDescriptor BackupPlace::openBelow(int destinationFd, const QByteArray &relative)
{
    Platform::FileDescriptor at;
    for (const QByteArray &name : relative.split('/')) {
        at = openFolderAt(at ? at.get() : destinationFd, name);
        if (!at)
            break;
    }
    return at;
}

std::optional<RecordedDrive> BackupPlace::recordedDrive(const BackupReport &report)
{
    if (!report.destinationDrive)
        return std::nullopt;
    return RecordedDrive{*report.destinationDrive, report.id, report.startedAt};
}

bool BackupPlace::isRecordedFor(const QUuid &destinationId, const std::optional<RecordedDrive> &last)
{
    // A destination chosen anew has not been written to yet: any drive is the right one.
    return last && last->drive.destinationId == destinationId;
}

std::optional<QString> BackupPlace::missingDriveError(int destinationFd, const QUuid &destinationId,
                                                      const std::optional<RecordedDrive> &last) const
{
    if (!isRecordedFor(destinationId, last))
        return std::nullopt;
    const std::optional<Platform::FileSystemIdentity> now = Platform::fileSystemOf(destinationFd);
    if (!now || Platform::sameFileSystem(*now, {last->drive.device, last->drive.fileSystemId}))
        return std::nullopt;
    // The same drive plugged in again may come under another device number, and a file system
    // without an id of its own then looks like another one: it still holds the last report.
    if (holdsReportOf(destinationFd, *last))
        return std::nullopt;
    // A drive with reports of this machine's backups is another backup drive, used in turn at
    // this folder: it is there, only not the one the last backup went to.
    if (holdsReportsOfItsOwn(destinationFd))
        return QStringLiteral("Another backup drive is connected at \"%1\": it holds another backup than the last "
                              "one. To back up onto this drive, choose the folder again as the destination (in "
                              "Settings, or with 'sorvane config --dest'); otherwise connect the drive of the last "
                              "backup.")
            .arg(m_destination);
    return QStringLiteral("The backup drive seems not to be connected: \"%1\" now lies on another drive than the "
                          "last backup, and the last backup is not there. Connect the drive, or choose the folder "
                          "again as the destination to back up there.")
        .arg(m_destination);
}

std::optional<QString> BackupPlace::goneDriveError(const QUuid &destinationId,
                                                   const std::optional<RecordedDrive> &last) const
{
    if (!isRecordedFor(destinationId, last))
        return std::nullopt;
    return QStringLiteral("The backup drive seems not to be connected: \"%1\" is not there. Connect the drive, or "
                          "choose the folder again as the destination to back up there.")
        .arg(m_destination);
}

bool BackupPlace::anotherDriveIsThere(int destinationFd) const
{
    // ".." at a mount's root leads out of the mount, to where it is mounted.
    return holdsReportsOfItsOwn(destinationFd) || Platform::MountTable::isMountPoint(destinationFd, "..");
}

bool BackupPlace::holdsReportsOfItsOwn(int destinationFd) const
{
    // As for the last report: a report shown here by a mount from elsewhere is no backup of this
    // drive's, and the folder is then only the empty mount folder of the system disk.
    const Platform::FileDescriptor reports = openBelow(destinationFd, reportsRelative());
    const std::optional<Platform::MountTable::Ground> ground = Platform::MountTable::groundOf(destinationFd);
    if (!reports || !ground || Platform::MountTable::groundOf(reports.get()) != ground)
        return false;
    Platform::FolderStream listing = Platform::FolderStream::over(reports.get());
    Platform::FolderStream::Entry entry;
    for (int looked = 0; looked < kReportNamesLooked * 64 && listing.next(entry); ++looked) {
        if (!QByteArrayView(entry.name).endsWith(".json"))
            continue;
        const Platform::FileDescriptor fd(
            ::openat(reports.get(), entry.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat st;
        if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)
            && Platform::MountTable::groundOf(fd.get()) == ground)
            return true;
    }
    return false;
}

bool BackupPlace::holdsReportOf(int destinationFd, const RecordedDrive &last) const
{
    if (last.reportId.isNull() || !last.reportStartedAt.isValid())
        return false;
    const Platform::FileDescriptor reports = openBelow(destinationFd, reportsRelative());
    // Only a report on the destination's own mount tells that the drive is there: one shown in
    // the empty mount folder by a mount from elsewhere (the drive itself, say) lies where the
    // backup would not be written.
    const std::optional<Platform::MountTable::Ground> ground = Platform::MountTable::groundOf(destinationFd);
    if (!reports || !ground)
        return false;
    for (int n = 1; n <= kReportNamesLooked; ++n) {
        const QString name = BackupReportWriter::fileNames(last.reportStartedAt, n).at(0);
        Platform::FileDescriptor fd(::openat(reports.get(), QFile::encodeName(name).constData(),
                                             O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat st;
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kReportReadLimit
            || Platform::MountTable::groundOf(fd.get()) != ground)
            continue;
        QFile file;
        if (!file.open(fd.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            continue;
        const std::optional<QByteArray> rest = Platform::Json::withoutTextArray(file, {"errors"}, {}, kReportReadLimit);
        const std::optional<QJsonDocument> document = rest ? Platform::Json::parseDocument(*rest) : std::nullopt;
        if (document && document->isObject()
            && QUuid::fromString(document->object().value(QStringLiteral("id")).toString()) == last.reportId)
            return true;
    }
    return false;
}
