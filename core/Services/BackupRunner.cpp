#include "Services/BackupRunner.h"

#include "Models/BackupManifest.h"
#include "Models/BackupOutcome.h"
#include "Platform/Files/BackgroundFlush.h"
#include "Platform/Files/DiskSync.h"
#include "Platform/Files/FileCopy.h"
#include "Platform/Files/FileSyncPipeline.h"
#include "Platform/Files/FileSystemCalls.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/MakePath.h"
#include "Platform/Files/SymbolicLinks.h"
#include "Platform/Files/WholeFileWrite.h"
#include "Platform/Folders/ConfinedTree.h"
#include "Platform/Folders/CopyLeftovers.h"
#include "Platform/Json/JsonScalarCoding.h"
#include "Platform/Locks/FolderLock.h"
#include "Platform/Mounts/DiskSpace.h"
#include "Platform/System/Clock.h"
#include "Platform/System/MachineInfo.h"
#include "Platform/Text/PathText.h"
#include "Platform/Text/SystemError.h"
#include "Platform/Walks/ByteSum.h"
#include "Platform/Walks/DeepEnumerator.h"
#include "Services/BackupPlace.h"
#include "Services/BackupReportWriter.h"
#include "Services/BackupRunnerTally.h"
#include "Services/CopyFolderNames.h"
#include "Services/FileScanner.h"
#include "Services/LeftToWrite.h"
#include "Services/ManifestGenerator.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <sys/stat.h>

using BackupProblem::Kind;
using Platform::ConfinedTree;
using Platform::DeepEnumerator;

QString BackupRunner::cancelledText()
{
    return BackupOutcome::cancelledText();
}

QString BackupRunner::removedLinkText(const QByteArray &path, const QByteArray &target)
{
    return QStringLiteral("Removed link: ") + QFile::decodeName(path) + QStringLiteral(" (pointed to ")
           + QFile::decodeName(target) + QLatin1Char(')');
}

QString BackupRunner::mountLeftAloneText(const QByteArray &path)
{
    return QStringLiteral("Mount left alone: ") + QFile::decodeName(path)
           + QStringLiteral(" (nothing is written into another file system or a folder mounted inside the backup)");
}

QString BackupRunner::removedLeftoversText(qint64 count, const QByteArray &folder)
{
    return (count == 1 ? QStringLiteral("Removed 1 leftover temporary file of an interrupted copy from ")
                       : QStringLiteral("Removed %1 leftover temporary files of interrupted copies from ").arg(count))
           + QFile::decodeName(folder);
}

namespace {

// From this size on, a file is shown as the one being copied from its start.
constexpr qint64 kNamedWhileCopying = 1024 * 1024;

// How often the drive is asked to store what the copy wrote so far, while it goes on.
constexpr std::chrono::milliseconds kFlushedEvery{100};

// How often the progress hears what is left to write while the drive catches up at the end.
constexpr std::chrono::milliseconds kFinishingTold{500};

// Writes one of the run's own files into a folder of its tree. A link standing at the file's
// place is removed first, so that the run can say so before its report is made. 0, or the
// system's error number with *error.
int writeOwnFile(ConfinedTree &tree, const QByteArray &folder, const QString &name, const QByteArray &bytes,
                 const std::function<void(const QByteArray &, const QByteArray &)> &linkRemoved, QString *error)
{
    const QByteArray nativeName = QFile::encodeName(name);
    const QByteArray path = tree.pathOf(folder + '/' + nativeName);
    QString reason;
    int failure = 0;
    const int fd = tree.folder(folder, &reason, &failure);
    if (fd >= 0) {
        if (const Platform::Result<QByteArray> target = Platform::removeLinkAt(fd, nativeName.constData()))
            linkRemoved(path, *target);
        std::optional<QByteArray> replaced;
        const Platform::Result<> written = Platform::writeFileInFolder(fd, nativeName.constData(), bytes, &replaced);
        if (written) {
            if (replaced)
                linkRemoved(path, *replaced);
            return 0;
        }
        reason = written.text();
        failure = written.error();
    }
    *error = QStringLiteral("Cannot write \"%1\": %2").arg(QFile::decodeName(path), reason);
    return failure;
}

}

void BackupRunner::run(const BackupJob &job, BackupEngine::RunLink &engine)
{
    const QDateTime startedAt = Platform::Clock::now();
    const BackupPlace places(Platform::localPath(job.destination.url));
    Tally tally(engine);
    const auto stop = [&engine](const QString &why) {
        engine.setLastError(why);
        engine.setRunning(false);
    };

    // The folders. Everything from "Sorvane" down is the run's own and is made and written
    // without following a link, so that nothing lands outside it. The destination folder itself
    // is the user's pick: a link there leads where the user sent the backup, and a missing one is
    // made, unless an earlier run wrote onto a drive there: it is then the drive's mount folder,
    // and the drive is away.
    QString error;
    const std::optional<QString> ifGone = places.goneDriveError(job.destination.id, job.lastDrive);
    const Platform::Result<> made = ifGone ? Platform::Result<>() : Platform::makePath(places.destination());
    if (!made)
        error = made.text();
    const bool haveDestination = made.ok();
    ConfinedTree tree(QFile::encodeName(places.destination()));
    if (ifGone && !tree.isValid() && tree.rootError() == ENOENT)
        return stop(*ifGone);
    // The drive is looked at again where the run writes, by the rule the check before the run
    // went by: it may have been unplugged since, and its mount folder left in its place.
    if (tree.isValid()) {
        if (const std::optional<QString> missing =
                places.missingDriveError(tree.folder(QByteArray()), job.destination.id, job.lastDrive))
            return stop(*missing);
    }
    tally.watch(tree);
    if (!haveDestination || tree.folder(places.latestRelative(), &error) < 0
        || tree.folder(places.reportsRelative(), &error) < 0)
        return stop(QStringLiteral("Could not create backup folders: ") + error);
    // The drive the backup goes onto, for the next check to know it again.
    std::optional<DestinationDrive> drive;
    if (const auto written = Platform::fileSystemOf(tree.folder(QByteArray())))
        drive = DestinationDrive{job.destination.id, written->device, written->fileSystemId};
    // Held to the end of the run, for the runs that come meanwhile.
    Platform::FolderLock runsInCopy(tree.folder(places.latestRelative()));
    if (runsInCopy.waited() != Platform::FolderLock::Waited::no) {
        // Another run kept the copy to itself, tidying it, past every tidy's time: it is stuck,
        // and could take this run's files away from under it once it goes on.
        // A signal meanwhile asked the run to stop, as a Cancel does: it is a cancel, not a failure.
        const QString lock = QStringLiteral("the lock on the folder \"%1\"").arg(places.latest());
        if (runsInCopy.waited() == Platform::FolderLock::Waited::interrupted) {
            engine.setCancelled();
            return stop(QStringLiteral("A signal came while waiting for %1; the backup did not start.").arg(lock));
        }
        return stop(QStringLiteral("Another program kept %1 for too long; the backup did not start.").arg(lock));
    }
    removeLeftovers(runsInCopy, tree, places, tally);

    // The estimate and the copy.
    // A destination inside a source would otherwise have the run copy its own copies over and
    // over until the disk is full; the estimate keeps out of them too.
    Platform::FileIdentity ownFolder;
    struct stat st;
    if (::fstat(tree.folder(BackupPlace::ownFolderRelative()), &st) == 0)
        ownFolder = Platform::FileIdentity::of(st);
    engine.setTotalEstimate(FileScanner::countItems(job.sources, ownFolder).itemCount());
    // The drive stores the copy while it goes on, so that the flush at the end waits only for
    // the last of it.
    std::optional<Platform::BackgroundFlush> flushing(std::in_place, tree.folder(QByteArray()), kFlushedEvery,
                                                      [&tally] { return tally.bytesWritten.load(); });
    // A stopped run must never pass for a complete one, in the report or anywhere else. A stop
    // asked for once the last file was copied left nothing out: the run is complete, and the
    // report, which both programs go by, must not say that files are missing.
    const bool copiedAll = copySources(job, tree, places, ownFolder, tally);
    flushing->stop();
    // The files still being synced are part of the copy whether or not it was stopped.
    tally.syncs.finish();
    if (!copiedAll)
        tally.problem(Kind::cancelled, cancelledText());

    // The manifest (also after a stop), then the report and its files.
    QString manifestPath = places.manifest();
    const BackupManifest manifest = ManifestGenerator::generate(job);
    if (const int failure = writeOwnFile(tree, places.latestRelative(), BackupPlace::manifestName(),
                                         manifest.encodedFile(), tally.linkRemoved(), &error)) {
        tally.notWritten(Kind::manifestNotWritten, failure, BackupOutcome::manifestFailurePrefix() + error);
        manifestPath = QStringLiteral("Failed");
    }
    flushToTheDrive(tree, places, tally, flushing->stored());
    flushing.reset();
    engine.finish(writeReport(job, startedAt, tree, places, manifestPath, drive, tally));
}

// A copy that was killed leaves its hidden temporary file in the copy for good: no later run
// copies a hidden name, so none would ever replace it; so does a run killed while it named its
// manifest or a report. Such files are the run's own making, never the user's (hidden and ".tmp"
// items of a source are never copied), so they are removed outright rather than moved to the
// Trash, where the fragment of a large file would only take the backup drive's room again. Only
// while no other run writes into this copy: its temporaries are there too.
void BackupRunner::removeLeftovers(Platform::FolderLock &runsInCopy, ConfinedTree &tree, const BackupPlace &places,
                                   Tally &tally)
{
    if (!runsInCopy.alone())
        return;
    const auto tell = [&](qint64 removed, const QByteArray &relative) {
        if (removed)
            tally.problem(Kind::housekeeping, removedLeftoversText(removed, tree.pathOf(relative)));
    };
    // Each descriptor the tree gives lasts until its next call.
    int fd = tree.folder(places.latestRelative());
    if (fd >= 0) {
        tell(Platform::removeCopyLeftovers(fd, QFile::encodeName(BackupPlace::personalFilesName()).constData(),
                                           &tally.keptNewFolders),
             places.personalFilesRelative());
        tell(Platform::removeSaveLeftovers(fd), places.latestRelative());
    }
    fd = tree.folder(places.reportsRelative());
    if (fd >= 0)
        tell(Platform::removeSaveLeftovers(fd), places.reportsRelative());
    runsInCopy.share();
}

void BackupRunner::flushToTheDrive(ConfinedTree &tree, const BackupPlace &places, Tally &tally, qint64 storedForSure)
{
    // Through the destination folder opened before the first write: the system tells a
    // write-back failure to what was open while it happened.
    const int destinationFd = tree.folder(QByteArray());
    if (destinationFd < 0)
        return;
    // The flush on a thread of its own, while this one tells the progress what is left to
    // write: on a slow drive it takes long, and must not look like a hang.
    QMutex mutex;
    QWaitCondition flushed;
    std::optional<int> failure;
    LeftToWrite left(tally.bytesWritten.load(), storedForSure);
    const auto leftToWrite = [&left] { return left.after(Platform::bytesNotYetStored()); };
    tally.engine.setFinishing(true, leftToWrite());
    std::thread flush([&] {
        const int errorNumber = Platform::SystemCall::syncFileSystem(destinationFd) == 0 ? 0 : errno;
        const QMutexLocker lock(&mutex);
        failure = errorNumber;
        flushed.wakeOne();
    });
    {
        QMutexLocker lock(&mutex);
        while (!failure) {
            if (!flushed.wait(&mutex, QDeadlineTimer(kFinishingTold))) {
                lock.unlock();
                tally.engine.setFinishing(true, leftToWrite());
                lock.relock();
            }
        }
    }
    flush.join();
    tally.engine.setFinishing(false, -1);
    // A file system without a flush of its own says so with these codes, as it does for a file's.
    if (*failure != 0 && *failure != EINVAL && *failure != ENOTSUP && *failure != ENOSYS) {
        tally.failure(Kind::notStored,
                      BackupProblem::notStoredText(places.destination(), Platform::errorText(*failure)),
                      BackupProblem::failureWords(Kind::notStored, *failure));
    }
}

QStringList BackupRunner::folderNames(const QList<BackupSource> &enabled, ConfinedTree &tree, const BackupPlace &places,
                                      Tally &tally)
{
    const CopyFolderNames::Stored stored =
        CopyFolderNames::read(tree.folder(QByteArray()), places.latestRelative(), places.personalFilesRelative());
    const CopyFolderNames::Assignment assignment = CopyFolderNames::assign(enabled, stored.held);
    const QString personalFiles = places.personalFiles() + QLatin1Char('/');
    for (const CopyFolderNames::KeptApart &apart : assignment.keptApart)
        tally.problem(Kind::housekeeping,
                      CopyFolderNames::keptApartText(Platform::localPath(enabled.at(apart.source).url),
                                                     personalFiles + assignment.names.at(apart.source),
                                                     personalFiles + apart.plainName, apart.holder));
    for (const QString &folder : CopyFolderNames::unknown(tally.keptNewFolders, assignment))
        tally.problem(Kind::housekeeping, CopyFolderNames::leftAloneText(personalFiles + folder));
    // Before anything is copied: a run killed midway has then told where it began to copy.
    QString error;
    if (assignment.record != stored.onDisk) {
        if (const int failure = writeOwnFile(tree, places.latestRelative(), CopyFolderNames::recordName(),
                                             CopyFolderNames::encoded(assignment.record), tally.linkRemoved(), &error))
            tally.notWritten(Kind::manifestNotWritten, failure, BackupOutcome::manifestFailurePrefix() + error);
    }
    return assignment.names;
}

bool BackupRunner::copySources(const BackupJob &job, ConfinedTree &tree, const BackupPlace &places,
                               const Platform::FileIdentity &ownFolder, Tally &tally)
{
    QList<BackupSource> enabled;
    for (const BackupSource &source : job.sources) {
        if (source.isEnabled)
            enabled << source;
    }
    const QStringList names = folderNames(enabled, tree, places, tally);
    QString error;
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        if (tally.engine.isCancelled())
            return false;
        // Opened first: a source that cannot be opened leaves nothing in the copy, where a folder
        // of its name would look like a backup of it, and an earlier copy of it stays as it was.
        const QString sourcePath = Platform::localPath(enabled.at(i).url);
        DeepEnumerator enumerator(sourcePath);
        if (!enumerator.isValid()) {
            // A whole source left out is one item not in the backup, as a folder inside one is.
            tally.problem(Kind::sourceUnread, QStringLiteral("Cannot enumerate: ") + sourcePath);
            tally.skipped();
            continue;
        }
        enumerator.exclude(ownFolder);
        const QByteArray targetRelative = places.personalFilesRelative() + '/' + QFile::encodeName(names.at(i));
        int failure = 0;
        const int targetFd = tree.folder(targetRelative, &error, &failure);
        if (targetFd < 0) {
            if (failure != ConfinedTree::kMountInTheWay) { // a mount is told once, as what it is
                const QString place = QFile::decodeName(tree.pathOf(targetRelative));
                tally.notWritten(Kind::notWritten, failure,
                                 QStringLiteral("Cannot create ") + place + QStringLiteral(": ") + error, names.at(i),
                                 place);
                tally.skipped(); // the whole source is one item not in the backup, as the report lists it
            }
            continue;
        }
        ConfinedTree target(targetFd, tree.pathOf(targetRelative));
        tally.watch(target);
#if SORVANE_LINUX_CALLS
        // A folder the copy makes stays unseen until all it holds is whole, so that its files land
        // under their own names at once: a killed run leaves no torn file under a real name, only
        // a folder of a temporary name, which the next run removes. Only below a source's folder,
        // which bears whatever name the source has: there no copied name takes that form (hidden
        // items are never copied). The portable build lands every file on its own.
        target.hideNewFoldersInside(QByteArray());
#endif
        const bool copied = copySource(enumerator, target, tally.engine, tally);
        // Whole, also when the run was stopped: every file in it was.
        target.nameNewFolders();
        if (!copied)
            return false;
    }
    return true;
}

BackupReport BackupRunner::writeReport(const BackupJob &job, const QDateTime &startedAt, ConfinedTree &tree,
                                       const BackupPlace &places, const QString &manifestPath,
                                       const std::optional<DestinationDrive> &drive, Tally &tally)
{
    // Links at the reports' places go before the report is made, so that it can tell of them.
    QString error;
    int reportsFailure = 0;
    const int reportsFd = tree.folder(places.reportsRelative(), &error, &reportsFailure);
    if (reportsFd >= 0) {
        for (const QString &name : BackupReportWriter::fileNames(startedAt)) {
            const QByteArray nativeName = QFile::encodeName(name);
            if (const Platform::Result<QByteArray> target = Platform::removeLinkAt(reportsFd, nativeName.constData()))
                tally.problem(Kind::linkRemoved,
                              removedLinkText(tree.pathOf(places.reportsRelative() + '/' + nativeName), *target));
        }
    }

    QStringList sourcePaths;
    for (const BackupSource &source : job.sources)
        sourcePaths << Platform::localPath(source.url);
    // The times as the report is kept, to the second: every screen and the tool then show one
    // duration, the run's own as the stored one.
    BackupReport report(job.id, Platform::Json::storedDate(startedAt),
                        Platform::Json::storedDate(Platform::Clock::now()), sourcePaths, places.destination(),
                        places.personalFiles(), tally.filesCopied, tally.filesSkipped, tally.bytesCopied, tally.errors,
                        manifestPath);
    report.errorKinds = tally.kinds;
    report.failureReason = tally.failureReason;
    report.destinationDrive = drive;

    // A report file that cannot be written is a problem of the run like any other: the report
    // that both programs keep and show tells of it, so it is never a silent success.
    if (reportsFd < 0) {
        BackupReportWriter::addReportFailure(report, reportsFailure, error, Kind::reportNotWritten); // neither file
        tally.engine.appendError(report.errors.last());
        return report;
    }
    const BackupReportWriter::Written written =
        BackupReportWriter::writeTellingFailures(report, reportsFd, places.reports());
    for (qsizetype i = report.errors.size(); i < written.report.errors.size(); ++i)
        tally.engine.appendError(written.report.errors.at(i));
    return written.report;
}

bool BackupRunner::copySource(DeepEnumerator &enumerator, ConfinedTree &target, BackupEngine::RunLink &engine,
                              Tally &tally)
{
    QString error;
    while (enumerator.next()) {
        if (engine.isCancelled())
            return false;
        switch (FileScanner::verdict(enumerator)) {
        case FileScanner::Verdict::Folder:
            continue; // folders are made as the parents of what is copied into them
        case FileScanner::Verdict::PassOver:
            tally.skipped();
            continue;
        case FileScanner::Verdict::CannotEnter:
            tally.problem(Kind::sourceUnread, QStringLiteral("Cannot enumerate: ") + enumerator.path());
            tally.skipped();
            continue;
        case FileScanner::Verdict::NotAFile: // pipes, sockets, devices: never opened
            tally.skipped();
            tally.problem(Kind::leftOut,
                          QStringLiteral("Skip ") + enumerator.name() + QStringLiteral(": Not a regular file"));
            continue;
        case FileScanner::Verdict::Copy:
            break;
        }

        const QByteArray folder = enumerator.nativeRelativeFolder();
        int failure = 0;
        const int folderFd = target.folder(folder, &error, &failure);
        if (folderFd < 0) {
            if (failure != ConfinedTree::kMountInTheWay) { // a mount is told once, as what it is
                const QString place = QFile::decodeName(target.pathOf(folder));
                tally.notWritten(Kind::notWritten, failure,
                                 QStringLiteral("Dir error ") + place + QStringLiteral(": ") + error,
                                 Platform::lastPathComponent(place), place);
            }
            tally.skipped();
            continue;
        }
        const QByteArray name = enumerator.nativeName();
        const QString shownName = enumerator.name();
        const QByteArray copyPath = target.pathOf(folder.isEmpty() ? name : folder + '/' + name);
        // A small file is copied before anyone could read its name; a large one is named while
        // it copies, so that a long copy never reads as if nothing were happening.
        const auto starting = [&](qint64 bytes) {
            if (bytes >= kNamedWhileCopying)
                engine.setCurrentFile(shownName);
        };
        // Heard at once, or once the file has its name where it is synced beside the copy.
        const QByteArray unseenPlace = target.unseenPlace();
        const auto ended = [&tally, shownName, copyPath, unseenPlace](const Platform::CopyResult &result,
                                                                      bool mountAtName) {
            const Platform::Result<Platform::CopiedFile> &file = result.file;
            if (!file) {
                tally.skipped();
                const QString skip = QStringLiteral("Skip ") + shownName + QStringLiteral(": ");
                // A file mounted at the copy's name cannot be replaced, and is not written into.
                if (mountAtName)
                    tally.mountLeftAlone(copyPath);
                else if (BackupProblem::isOpenFilesLimit(file.error()))
                    tally.notWritten(Kind::notWritten, file.error(), skip + file.text(), shownName);
                else if (result.failure.side == Platform::CopyFailure::Side::target)
                    tally.notWritten(Kind::notWritten, file.error(),
                                     skip + QStringLiteral("not written to the backup drive: ") + file.text(),
                                     shownName, QFile::decodeName(copyPath));
                else
                    tally.problem(result.failure.notAFile ? Kind::leftOut : Kind::sourceUnread, skip + file.text());
                return;
            }
            if (file->replacedLink)
                tally.problem(Kind::linkRemoved, removedLinkText(copyPath, *file->replacedLink));
            tally.copied(file->size, shownName, unseenPlace);
        };
        const std::optional<Platform::CopyResult> result = Platform::copyFileIntoFolder(
            enumerator.entryDirFd(), enumerator.entryNameForFd(), folderFd, name.constData(), tally.syncs,
            [ended](const Platform::CopyResult &named) { ended(named, false); }, starting,
            target.isUnseen() ? Platform::TargetFolder::unseen : Platform::TargetFolder::seen);
        if (result)
            ended(*result, !result->file && target.isMountAt(folderFd, name));
        else
            tally.syncs.tell();
    }
    return true;
}
