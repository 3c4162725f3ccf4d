/*
 * Moves each item in turn: first asks whether to stop, then asks StoredKeptFolders what must stay,
 * then calls Platform::moveToTrashWithin from the item's listing place. Each item's Step records
 * whether it was moved, gone or failed, and the loop ends at a lost guard or at a dependency that
 * did not move as listed.
 */
#include "Services/TrashMoves.h"

#include "Services/StoredKeptFolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

qsizetype TrashMoves::Result::count(Outcome outcome) const
{
    return std::count_if(steps.cbegin(), steps.cend(), [outcome](const Step &step) { return step.outcome == outcome; });
}

TrashMoves::Result TrashMoves::run(const QList<Item> &items, StoredKeptFolders &kept, const StopAsked &stopAsked)
{
    Result result;
    // Every item gets a step up front, so items after a break keep Outcome::notTried.
    result.steps.resize(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (stopAsked && stopAsked()) {
            result.stopped = true;
            break;
        }
        const Item &item = items.at(i);
        QString reason;
        // Asked anew at each item, so a folder protected during the moves stays.
        const Platform::KeptFolders *keep = kept.now(&reason);
        if (!keep) {
            result.guardLost = reason;
            result.guardLostAt = i;
            break;
        }
        Step &step = result.steps[i];
        // An empty `within` means the folder holding the cleaned path: "/a/b/../c" gives "/a".
        const QString within = item.within.isEmpty() ? QFileInfo(QDir::cleanPath(item.path)).absolutePath()
                                                     : item.within;
        if (Platform::moveToTrashWithin(within, item.path, keep, &step.trashed, &step.reason, &step.failure)) {
            step.outcome = Outcome::moved;
            step.reason.clear();
            // Something other than the listed folder moved: the item counts as moved, yet its
            // dependents are not tried.
            if (item.othersDependOnIt && item.listedAsFolder && !step.trashed.isFolder)
                break;
            continue;
        }
        step.outcome = step.failure == Platform::TrashFailure::gone ? Outcome::gone : Outcome::failed;
        if (step.outcome == Outcome::gone)
            step.reason.clear();
        if (item.othersDependOnIt)
            break;
    }
    return result;
}
