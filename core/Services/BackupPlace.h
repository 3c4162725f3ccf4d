#pragma once

#include "Models/Models.h"
#include "Platform/Files/FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Where a backup lies on its destination, and whether the destination still is the drive the last
// run wrote onto. The tree: "Sorvane", in it one folder per machine, in that "Latest" (the copy,
// with "Personal Files" and "recovery-manifest.json") and "Reports". The run, the check before it
// and the readers of a copy all go by this one type, so that they never disagree about either.
class BackupPlace
{
public:
    // The backup of this machine on the destination folder at `destination`.
    explicit BackupPlace(const QString &destination);
    BackupPlace(const QString &destination, const QString &machineName);

    // A machine name made safe as a folder name: letters, marks and digits of any script, "-",
    // "_" and spaces stay; everything else is dropped. May come out empty.
    static QString sanitize(const QString &name);
    // The folder of a machine below "Sorvane": the name made safe, or "MyMac" when nothing but
    // blanks is left of it, cut to the 255 bytes a file name may hold at the end of a whole
    // letter. Never empty.
    static QString machineFolderName(const QString &machineName);

    const QString &destination() const { return m_destination; }
    // Paths to show.
    QString latest() const;
    QString personalFiles() const;
    QString manifest() const;
    QString reports() const;
    // The same relative to the destination, to reach them without following a link.
    static QByteArray ownFolderRelative(); // "Sorvane"
    QByteArray latestRelative() const;
    QByteArray personalFilesRelative() const;
    QByteArray reportsRelative() const;
    static QString manifestName(); // "recovery-manifest.json"
    // The fixed names of the tree, for a reader that starts below "Sorvane".
    static QString latestName();        // "Latest"
    static QString personalFilesName(); // "Personal Files"
    // Where the run that wrote `report` put its report files: "Reports" beside the "Latest"
    // folder that holds its personal files and its manifest (the destination when neither path
    // says), as the report tells it, whatever this machine is called now.
    static QString reportsFolderOf(const BackupReport &report);
    // The folder at `relative` (one of the relative paths above) below the destination folder
    // open at `destinationFd`, opened a name at a time without following a link; not open when
    // any of them is missing, a link or no folder.
    static Platform::FileDescriptor openBelow(int destinationFd, const QByteArray &relative);

    // What the configuration keeps of the last run's report to know its drive again; none when
    // the report names no drive.
    static std::optional<RecordedDrive> recordedDrive(const BackupReport &report);

    // Whether the destination folder open at `destinationFd` is not the drive that `last`
    // recorded for this destination, so that the drive is not connected and the folder is what
    // its mount left behind: the words that say so; nothing when it is that drive (the same
    // file system, or another one holding the report the last run wrote), when no drive is
    // recorded for it (a first backup, a destination chosen anew), or when its file system
    // cannot be told. A backup folder alone does not make a drive: it may be a copy that an
    // earlier run wrote beneath the mount while the drive was away. A folder that holds this
    // machine's reports of other runs is told as another backup drive, not as no drive.
    std::optional<QString> missingDriveError(int destinationFd, const QUuid &destinationId,
                                             const std::optional<RecordedDrive> &last) const;
    // Whether a drive stands at the destination folder open at `destinationFd` that
    // missingDriveError refused: one holding this machine's reports of its own, or one mounted at
    // the folder itself. Its room is what a run onto it, once chosen, would have; a folder that
    // is neither lies on whatever disk held the mount folder.
    bool anotherDriveIsThere(int destinationFd) const;
    // The words for a destination folder that is gone while a drive was recorded for it: the
    // drive and its mount folder are away, and the folder is not made again in its place.
    std::optional<QString> goneDriveError(const QUuid &destinationId, const std::optional<RecordedDrive> &last) const;

private:
    // Whether the folder open at `destinationFd` holds the report `last` names, as that run
    // wrote it.
    bool holdsReportOf(int destinationFd, const RecordedDrive &last) const;
    // Whether reports of this machine lie on the destination's own file system.
    bool holdsReportsOfItsOwn(int destinationFd) const;
    static bool isRecordedFor(const QUuid &destinationId, const std::optional<RecordedDrive> &last);

    QString m_destination;
    QString m_machine;
};
