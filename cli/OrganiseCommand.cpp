/*
 * Sorts a folder's loose files into subfolders by category. The command picks the folder and asks
 * OrganizerService for proposals. It then either prints them as JSON, shows a preview, or, after
 * confirmation, moves the files. The moves run under an InterruptWatch that lets a signal stop
 * them between files. The run then goes into the activity log, and the watch decides the exit
 * status.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "CommandOptions.h"
#include "InterruptWatch.h"
#include "Waiting.h"

#include "Models/ActivityEntry.h"
#include "Platform/System/Clock.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/ActivityStore.h"
#include "Services/OrganizerService.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using CliText::padded;
using CliText::safe;

namespace {

// The folder to sort: the first argument that is no option, or the Desktop.
QString chosenFolder(const QStringList &args)
{
    // Option words are skipped, so `organise --yes ~/Docs` still picks ~/Docs; only the first
    // operand counts here.
    for (const QString &arg : args) {
        if (!CommandOptions::isOption(arg))
            return CliText::absoluteCleanPath(arg);
    }
    // With no operand, Desktop under the home folder is used; runOrganise then answers
    // FolderNotFound if nothing exists there.
    return Platform::homeDirectory() + QStringLiteral("/Desktop");
}

void writeOrganiseJson(const QString &folder, const QList<OrganizeProposal> &proposals, qint64 totalFiles,
                       qint64 totalBytes)
{
    // Each proposal becomes one object with its category, count, bytes and formatted size, and the
    // name, source and destination of every file.
    QJsonArray proposalArray;
    for (const OrganizeProposal &proposal : proposals) {
        QJsonArray files;
        for (const FileProposal &file : proposal.files) {
            QJsonObject object;
            object.insert(QStringLiteral("name"), Platform::lastPathComponent(Platform::localPath(file.source)));
            object.insert(QStringLiteral("from"), Platform::localPath(file.source));
            object.insert(QStringLiteral("to"), Platform::localPath(file.destination));
            files.append(object);
        }
        QJsonObject object;
        object.insert(QStringLiteral("category"), proposal.category.rawValue());
        object.insert(QStringLiteral("fileCount"), proposal.files.size());
        object.insert(QStringLiteral("bytes"), proposal.totalBytes());
        object.insert(QStringLiteral("size"), proposal.formattedSize());
        object.insert(QStringLiteral("files"), files);
        proposalArray.append(object);
    }
    QJsonObject organise;
    organise.insert(QStringLiteral("folder"), folder);
    organise.insert(QStringLiteral("proposals"), proposalArray);
    organise.insert(QStringLiteral("totalFiles"), totalFiles);
    organise.insert(QStringLiteral("totalBytes"), totalBytes);
    CliIO::printJson(organise);
}

void printPreview(const QString &folderName, const QList<OrganizeProposal> &proposals, qint64 totalFiles,
                  qint64 totalBytes)
{
    CliIO::print(QStringLiteral("\n=== Organise Preview: ") + safe(folderName) + QStringLiteral(" ===\n"));
    for (const OrganizeProposal &proposal : proposals) {
        // Sizes are padded to ten characters so the arrows line up across categories.
        CliIO::print(QStringLiteral("  ") + padded(proposal.formattedSize(), 10) + QStringLiteral("  → ")
                     + proposal.category.rawValue() + QStringLiteral("/  (%1 files)").arg(proposal.files.size()));
    }
    CliIO::print(QStringLiteral("\n%1 files (%2) will be sorted into %3 subfolders.\n")
                     .arg(totalFiles)
                     .arg(Platform::formatByteCount(totalBytes))
                     .arg(proposals.size()));
}

// Moves every proposed file, records the run and tells what it did. A signal stops the moves
// between two files, never within one; what moved is then recorded and told before the tool
// ends by the signal. The stop comes within one file, so a second signal need not hurry it,
// and would only cost the record.
int moveAndRecord(const QList<OrganizeProposal> &proposals, const QString &folderName, bool fromMenu)
{
    // Every proposed file is selected: the command has no per-file choice.
    QSet<QUuid> selected;
    for (const OrganizeProposal &proposal : proposals)
        for (const FileProposal &file : proposal.files)
            selected.insert(file.id);
    // Created only now, so a signal during analysis, preview or the prompt acts as it would
    // without the watch.
    InterruptWatch interrupt(InterruptWatch::SecondSignal::waits);
    // The callback is how the service learns of a signal: it turns true once any watched signal
    // has been caught.
    const auto outcome =
        OrganizerService::execute(proposals, selected, [&interrupt] { return interrupt.signalNumber() != 0; });
    // The entry counts what really moved, as the window's does: a file left where it was is
    // neither in the count nor in the bytes.
    const ActivityEntry entry(
        QUuid::createUuid(), Platform::Clock::now(), ActivityEntry::Kind::organise,
        QStringLiteral("Files organised (CLI)"),
        CliText::runDetail(QStringLiteral("%1 files sorted in %2").arg(outcome.moved).arg(folderName), outcome.stopped),
        outcome.movedBytes, outcome.moved);
    QString logError;
    // A failed append does not undo the moves; it is told after the summary and turns an otherwise
    // clean result into NotRecorded.
    const bool logged = ActivityStore::shared().append(entry, &logError);
    CliIO::print(outcome.stopped
                     ? QStringLiteral("Organise cancelled. %1 files were moved before it stopped.").arg(outcome.moved)
                     : QStringLiteral("%1 files moved.").arg(outcome.moved));
    if (!logged)
        CliIO::print(safe(ActivityStore::failureNote(logError)));
    // Files that were gone before their move are told apart from errors and do not change the
    // status.
    if (!outcome.goneIds.isEmpty())
        CliIO::print(
            QStringLiteral("%1 files were already gone (moved by another program).").arg(outcome.goneIds.size()));
    if (!outcome.errors.isEmpty()) {
        CliIO::print(QStringLiteral("%1 errors:").arg(outcome.errors.size()));
        for (const QString &error : outcome.errors)
            CliIO::print(QStringLiteral("  - ") + safe(error));
    }
    // Moves the log does not know of are no organising told as done.
    const int status = !outcome.errors.isEmpty() ? SorvaneCLI::NotAllMoved
                       : logged                  ? SorvaneCLI::Success
                                                 : SorvaneCLI::NotRecorded;
    // The run counts as completed only when it was not stopped, so only then is a signal told as
    // having stopped nothing.
    return interrupt.endRun(status, !outcome.stopped, QStringLiteral("organising"), fromMenu);
}

}

int SorvaneCLI::runOrganise(const CommandLine &line)
{
    // --dry-run is read here by exact match; --json and --yes come already read in the line.
    const bool dryRun = line.arguments.contains(QStringLiteral("--dry-run"));
    const QString folder = chosenFolder(line.arguments);
    if (!QFileInfo::exists(folder)) {
        CliIO::print(QStringLiteral("Error: folder not found at ") + safe(folder));
        return FolderNotFound;
    }
    const QString folderName = Platform::lastPathComponent(folder);
    // The flush puts the note on screen before the analysis begins; JSON runs print nothing but
    // their one value.
    if (!line.isJSON) {
        CliIO::print(QStringLiteral("Analysing ") + safe(folder) + QStringLiteral("…"));
        CliIO::flush();
    }
    const QUrl folderUrl = QUrl::fromLocalFile(folder);
    const QList<OrganizeProposal> proposals = runOnWorker([folderUrl] { return OrganizerService::propose(folderUrl); });
    // An empty result prints fixed text in either mode and ends with Success.
    if (proposals.isEmpty()) {
        CliIO::print(line.isJSON
                         ? QStringLiteral(R"({"proposals": [], "totalFiles": 0})")
                         : QStringLiteral("Nothing to organise — no loose files found in ") + safe(folderName) + u'.');
        return Success;
    }
    qint64 totalFiles = 0;
    qint64 totalBytes = 0;
    // Totals across proposals: for example, 3 files of 2 MB and 4 files of 1 MB give 7 files and 3
    // MB.
    for (const OrganizeProposal &proposal : proposals) {
        totalFiles += proposal.files.size();
        totalBytes = ByteSum::add(totalBytes, proposal.totalBytes());
    }

    // JSON output only lists the proposals; it never moves a file, whatever --yes says.
    if (line.isJSON) {
        writeOrganiseJson(folder, proposals, totalFiles, totalBytes);
        return Success;
    }
    printPreview(folderName, proposals, totalFiles, totalBytes);
    if (dryRun) {
        CliIO::print(QStringLiteral("Dry run — no files were moved."));
        return Success;
    }
    // --yes skips the prompt; a refused prompt returns Declined (1) without touching a file.
    if (!line.autoYes && !CliIO::confirm(QStringLiteral("Proceed? [y/N] "))) {
        CliIO::print(QStringLiteral("Cancelled."));
        return Declined;
    }
    return moveAndRecord(proposals, folderName, line.fromMenu);
}
