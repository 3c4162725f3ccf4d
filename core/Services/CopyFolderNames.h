#pragma once

#include "Models/Models.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Which source each folder under "Personal Files" holds, so that a folder never passes from one
// source to another: when two sources of one name are copied, and one of them is taken off the
// list, the other keeps the folder it had rather than being copied into the folder of the one
// taken off. The run keeps its record in "Latest", beside the folders, and writes it before it
// copies anything into them, so that a run that is killed has told which source it began to copy
// where. Folders the record does not name (those of runs made before it was kept) go by the plain
// rule, as they were named.
class CopyFolderNames
{
public:
    CopyFolderNames() = delete;

    // The record's name in "Latest": "personal-files-sources.json".
    static QString recordName();

    // The plain rule: the folder's own name, or when an earlier source of the list already took
    // it, that name with " 2", " 3", … so that two sources never write into one folder in a run.
    static QStringList plainNames(const QList<BackupSource> &enabledSources);

    // A folder's name under "Personal Files" and the path of the source whose copy it holds.
    using Record = QMap<QString, QString>;

    // A source that does not get its plain name: the folder the plain rule would give it, and
    // the source whose copy that folder holds.
    struct KeptApart
    {
        qsizetype source = 0; // in the list of enabled sources
        QString plainName;
        QString holder;
    };
    struct Assignment
    {
        QStringList names; // for each enabled source, in order
        QList<KeptApart> keptApart;
        Record record; // what the run keeps: the folders held, and the run's own
    };
    // The names for the enabled sources, given `held`: the folders still there that the record
    // names. A source keeps the folder that holds its copy; one that has none takes the first
    // name of the plain rule's series that no other source of the run takes and that holds no
    // other source's copy.
    static Assignment assign(const QList<BackupSource> &enabledSources, const Record &held);
    // Of `folders` under "Personal Files", those that hold the copy of no source the run knows of:
    // neither one it copies nor one the record names.
    static QStringList unknown(const QList<QByteArray> &folders, const Assignment &assignment);
    // What the run says of such a folder named like the new folders of an interrupted run, which
    // it leaves alone: "Left alone: <path> (named as the new folders of an interrupted run; it
    // may be the copy of a folder of that name: remove it yourself if not)".
    static QString leftAloneText(const QString &path);
    // What the run says of a source it copied into a folder of its own since the folder the plain
    // rule gives it holds another source's copy: "Copied <source> into <folder>: <plain folder>
    // holds the copy of <holder>, kept apart".
    static QString keptApartText(const QString &source, const QString &folder, const QString &plainFolder,
                                 const QString &holder);

    static QByteArray encoded(const Record &record);
    // Nothing when the bytes are no record.
    static std::optional<Record> decoded(const QByteArray &bytes);

    // The record as it lies in "Latest", and the part of it whose folders are still there.
    struct Stored
    {
        Record onDisk;
        Record held;
    };
    // Read from the destination folder open at `destinationFd`, below the relative places of
    // the run's "Latest" and "Personal Files" folders, through no link and from no other mount,
    // only when it is a regular file of a bounded size; empty where it cannot be read.
    static Stored read(int destinationFd, const QByteArray &latestRelative, const QByteArray &personalFilesRelative);
};
