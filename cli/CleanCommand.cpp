#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "InterruptWatch.h"
#include "JsonStreamWriter.h"
#include "Waiting.h"

#include "Models/ActivityEntry.h"
#include "Models/Models.h"
#include "Platform/Folders/Trash.h"
#include "Platform/System/Clock.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/JunkScanner.h"
#include "Services/StoredKeptFolders.h"
#include "Services/TrashMoves.h"

#include <QDir>

using CliText::padded;
using CliText::safe;

namespace {

using Category = JunkScanner::CompactCategory;
using Item = JunkScanner::CompactItem;

// Anything inside the Trash is already where cleaning would put it.
bool isInTrash(const Category &category, const QString &path)
{
    return category.id == u"trash" || Platform::isInHomeTrash(path);
}

// The junk object, written as it goes: a listing of hundreds of thousands of items is never
// held twice over, as a JSON tree and as its text.
void writeJunkJson(const QList<Category> &categories, qint64 total)
{
    JsonStreamWriter json;
    json.beginObject();
    json.key(QStringLiteral("categories"));
    json.beginArray();
    for (const Category &category : categories) {
        json.beginObject();
        json.key(QStringLiteral("bytes"));
        json.value(category.totalBytes());
        json.key(QStringLiteral("id"));
        json.value(category.id);
        json.key(QStringLiteral("itemCount"));
        json.value(qint64(category.items.size()));
        json.key(QStringLiteral("items"));
        json.beginArray();
        for (const Item &item : category.items) {
            json.beginObject();
            json.key(QStringLiteral("bytes"));
            json.value(item.sizeBytes);
            json.key(QStringLiteral("name"));
            json.value(item.name);
            json.key(QStringLiteral("path"));
            json.value(item.path());
            json.endObject();
        }
        json.endArray();
        json.key(QStringLiteral("size"));
        json.value(Platform::formatByteCount(category.totalBytes()));
        json.key(QStringLiteral("title"));
        json.value(category.title);
        json.endObject();
    }
    json.endArray();
    json.key(QStringLiteral("totalBytes"));
    json.value(total);
    json.key(QStringLiteral("totalSize"));
    json.value(Platform::formatByteCount(total));
    json.endObject();
    json.finish();
}

// What the moves to the Trash did.
struct CleanOutcome
{
    int moved = 0;
    qint64 freed = 0;
    QStringList failures; // each item left in place, with why
    int gone = 0;         // items no longer where they were listed: another program moved them
    bool stopped = false; // a signal came while items were still to move
    QString guardLost;    // why the moves stopped: what must stay could no longer be known
};

// Moves every listed item to the Trash, asking `interrupt` before each one. Only what actually
// went to the Trash is counted as freed — a link put in an item's place frees only itself; an
// item already in the Trash is neither moved again nor counted. The scan looked in the home
// folder: each move starts there without following a link below it, so a folder swapped for a
// link while the question waited leads nowhere else; and whatever is, holds or lies inside a
// folder that is backed up, or the destination, stays — as config.json names them at the move of
// each item, so that a folder protected during a long clean stays too. Once the configuration
// cannot be read, nothing more moves.
CleanOutcome moveAllToTrash(const QList<Category> &categories, const InterruptWatch &interrupt, StoredKeptFolders &kept)
{
    const QString home = Platform::homeDirectory();
    QList<TrashMoves::Item> items;
    QList<std::pair<qsizetype, qsizetype>> places; // category and item of each one in `items`
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const Category &category = categories.at(c);
        for (qsizetype i = 0; i < category.items.size(); ++i) {
            const QString path = QDir::cleanPath(category.items.at(i).path());
            if (isInTrash(category, path))
                continue;
            items.append({path, home});
            places.append({c, i});
        }
    }
    const TrashMoves::Result moves =
        TrashMoves::run(items, kept, [&interrupt] { return interrupt.signalNumber() != 0; });

    CleanOutcome outcome;
    outcome.stopped = moves.stopped;
    outcome.guardLost = moves.guardLost;
    // A file that several moved items hold through hard links counts once, in one category or
    // across several.
    QList<QList<bool>> movedHere;
    for (const Category &category : categories)
        movedHere.append(QList<bool>(category.items.size(), false));
    for (qsizetype k = 0; k < moves.steps.size(); ++k) {
        const TrashMoves::Step &step = moves.steps.at(k);
        const auto [c, i] = places.at(k);
        switch (step.outcome) {
        case TrashMoves::Outcome::moved:
            ++outcome.moved;
            // A folder counts as it was measured, shared files once; anything else counts what
            // it was at the move, so a link put in its place frees only itself.
            if (step.trashed.asListed(categories.at(c).items.at(i).sizeBytes))
                movedHere[c][i] = true;
            else
                outcome.freed = ByteSum::add(outcome.freed, step.trashed.ownBytes);
            break;
        case TrashMoves::Outcome::gone:
            ++outcome.gone;
            break;
        case TrashMoves::Outcome::failed:
            outcome.failures << step.reason;
            break;
        case TrashMoves::Outcome::notTried:
            break;
        }
    }
    for (const QList<qint64> &sizes : JunkScanner::sizesCountedOnce(categories, movedHere))
        for (const qint64 size : sizes)
            outcome.freed = ByteSum::add(outcome.freed, size);
    return outcome;
}

}

int SorvaneCLI::runClean(const CommandLine &line)
{
    const bool dryRun = line.arguments.contains(QStringLiteral("--dry-run"));
    if (!line.isJSON) {
        CliIO::print(QStringLiteral("Scanning for junk…"));
        CliIO::flush();
    }
    // The compact form: a listing of many items holds no URL or identifier per item.
    QList<Category> categories = awaitFuture(JunkScanner::scanCompact());
    if (categories.isEmpty()) {
        CliIO::print(line.isJSON ? QStringLiteral(R"({"categories": [], "totalBytes": 0})")
                                 : QStringLiteral("No junk found. Your Mac is clean!"));
        return Success;
    }
    // Which folders must stay is known before anything is counted, asked or promised: what stays
    // frees nothing. It is asked again at every move.
    StoredKeptFolders kept;
    QString unknown;
    const Platform::KeptFolders *keep = kept.now(&unknown);
    const bool guarded = keep != nullptr;
    if (guarded)
        JunkScanner::holdKept(categories, Platform::homeDirectory(), *keep);
    // A file with names in several categories shows in each, and counts once in the whole.
    const qint64 total = JunkScanner::totalBytes(categories);

    if (line.isJSON) {
        writeJunkJson(categories, total);
        return Success;
    }

    CliIO::print(QStringLiteral("\n=== Junk Scan Results ===\n"));
    for (const Category &category : categories) {
        CliIO::print(QStringLiteral("  ") + padded(Platform::formatByteCount(category.totalBytes()), 10)
                     + QStringLiteral("  ") + safe(category.title)
                     + QStringLiteral(" (%1 items)").arg(category.items.size()));
    }
    CliIO::print(QStringLiteral("\nTotal reclaimable: ") + Platform::formatByteCount(total) + u'\n');
    if (dryRun) {
        CliIO::print(QStringLiteral("Dry run — no files were moved."));
        if (guarded)
            return Success;
        CliIO::print(safe(QStringLiteral("Note: A clean would move nothing now: ") + unknown));
        return ConfigUnreadable;
    }
    if (!guarded) {
        CliIO::print(safe(QStringLiteral("Nothing was moved: ") + unknown));
        return ConfigUnreadable;
    }
    if (!line.autoYes && !CliIO::confirm(QStringLiteral("Move all junk to Trash? [y/N] "))) {
        CliIO::print(QStringLiteral("Cancelled."));
        return Declined;
    }

    // From here on a signal stops the moves between two items, never within one, so that a
    // Trash record and its item never part; what moved is then recorded and told before the
    // tool ends by the signal. The stop comes within one item, so a second signal need not
    // hurry it, and would only cost the record.
    InterruptWatch interrupt(InterruptWatch::SecondSignal::waits);
    const CleanOutcome outcome = moveAllToTrash(categories, interrupt, kept);
    const QString freed = Platform::formatByteCount(outcome.freed);
    const ActivityEntry entry(QUuid::createUuid(), Platform::Clock::now(), ActivityEntry::Kind::clean,
                              QStringLiteral("Junk files moved to Trash (CLI)"),
                              CliText::runDetail(QStringLiteral("%1 items, %2").arg(outcome.moved).arg(freed),
                                                 outcome.stopped),
                              outcome.freed, outcome.moved);
    QString logError;
    const bool logged = ActivityStore::shared().append(entry, &logError);
    CliIO::print(outcome.stopped
                     ? QStringLiteral("Clean cancelled. %1 items were moved to Trash before it stopped. %2 freed.")
                           .arg(outcome.moved)
                           .arg(freed)
                     : QStringLiteral("%1 items moved to Trash. %2 freed.").arg(outcome.moved).arg(freed));
    if (!logged)
        CliIO::print(safe(ActivityStore::failureNote(logError)));
    if (outcome.gone > 0)
        CliIO::print(QStringLiteral("%1 items were already gone (moved by another program).").arg(outcome.gone));
    if (!outcome.failures.isEmpty()) {
        CliIO::print(QStringLiteral("%1 items could not be moved.").arg(outcome.failures.size()));
        for (const QString &reason : outcome.failures)
            CliIO::print(QStringLiteral("  - ") + safe(reason));
    }
    if (!outcome.guardLost.isEmpty())
        CliIO::print(safe(QStringLiteral("Nothing more was moved: ") + outcome.guardLost));
    // An item that stayed where it was is a clean that did not do all it was asked; one another
    // program moved first is none. Moves the log does not know of are no clean told as done.
    const int status = !outcome.guardLost.isEmpty()  ? ConfigUnreadable
                       : !outcome.failures.isEmpty() ? NotAllMoved
                       : logged                      ? Success
                                                     : NotRecorded;
    return interrupt.endRun(status, !outcome.stopped, QStringLiteral("the clean"), line.fromMenu);
}
