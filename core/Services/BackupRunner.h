#pragma once

#include "Models/Models.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "Services/BackupEngine.h"

#include <QByteArray>
#include <QString>

namespace Platform {
class ConfinedTree;
class FolderLock;
}

class BackupPlace;

// One backup run, from a job to the destination's readable tree: folders, estimate, copy of
// every enabled source, recovery manifest, report and report files. Runs on the engine's
// worker thread and reports only through the engine.
class BackupRunner
{
public:
    BackupRunner() = delete;

    static void run(const BackupJob &job, BackupEngine::RunLink &engine);

    static QString cancelledText(); // "Backup cancelled: not every file was copied."
    // What the run says of a link it removed from its own tree to put a folder or file there:
    // "Removed link: <path> (pointed to <target>)".
    static QString removedLinkText(const QByteArray &path, const QByteArray &target);
    // What the run says of a mount it found in its own tree and left alone: "Mount left alone:
    // <path> (nothing is written into another file system or a folder mounted inside the
    // backup)".
    static QString mountLeftAloneText(const QByteArray &path);
    // What the run says of the temporary files of killed copies it removed from "Personal
    // Files": "Removed 1 leftover temporary file of an interrupted copy from <folder>", or
    // "Removed <count> leftover temporary files of interrupted copies from <folder>".
    static QString removedLeftoversText(qint64 count, const QByteArray &folder);

private:
    struct Tally;
    // The temporary files of killed copies and saves, removed from "Personal Files", "Latest"
    // and "Reports" while no other run writes there.
    static void removeLeftovers(Platform::FolderLock &runsInCopy, Platform::ConfinedTree &tree,
                                const BackupPlace &places, Tally &tally);
    // Waits until what the run wrote lies on the drive itself: a drive that took the writes into
    // memory and failed to store them fails the run. `storedForSure`: what a flush while the run
    // copied already stored, which is not told as left to write.
    static void flushToTheDrive(Platform::ConfinedTree &tree, const BackupPlace &places, Tally &tally,
                                qint64 storedForSure);
    // Copies every enabled source into its folder under "Personal Files"; returns false when the
    // run was cancelled before it was done.
    static bool copySources(const BackupJob &job, Platform::ConfinedTree &tree, const BackupPlace &places,
                            const Platform::FileIdentity &ownFolder, Tally &tally);
    // Builds the run's report and writes its files into "Reports"; the report tells of every
    // problem, those of its own files included.
    static BackupReport writeReport(const BackupJob &job, const QDateTime &startedAt, Platform::ConfinedTree &tree,
                                    const BackupPlace &places, const QString &manifestPath,
                                    const std::optional<DestinationDrive> &drive, Tally &tally);
    // The folder names for the enabled sources, told where they differ from the plain rule's, and
    // the record of them written before anything is copied.
    static QStringList folderNames(const QList<BackupSource> &enabled, Platform::ConfinedTree &tree,
                                   const BackupPlace &places, Tally &tally);
    // Copies one source, opened as `enumerator`; returns false when the run was cancelled before
    // it was done.
    static bool copySource(Platform::DeepEnumerator &enumerator, Platform::ConfinedTree &target,
                           BackupEngine::RunLink &engine, Tally &tally);
};
