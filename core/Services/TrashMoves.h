#pragma once

#include "Platform/Folders/Trash.h"

#include <QList>
#include <QString>

#include <functional>

class StoredKeptFolders;

// The one loop by which both programs move a list of items to the Trash, item after item: it
// learns which folders must stay at the move of each item (StoredKeptFolders, so that a folder
// protected while the moves go on stays too), moves the item from the place it was listed in
// without following a link (Platform::moveToTrashWithin), and tells for each item what became of
// it. The caller words the outcome and records it.
//
// - Once what must stay cannot be known (config.json cannot be read, or is gone after it was
//   there), nothing more moves: the item in hand and every one after it are left where they are,
//   and `guardLost` says why.
// - A stop asked for between two items (a signal reached the tool) leaves the rest untried; one
//   item is never stopped halfway, so a Trash record and its item never part.
// - When an item that others depend on does not move (or something else than the folder listed
//   stood in its place and moved instead), the items after it are not tried.
class TrashMoves
{
public:
    struct Item
    {
        QString path;
        // The place the item was listed in (the folder scanned or shown): the move reaches the
        // item from there without following a link. Empty: the folder holding it.
        QString within;
        // The items after this one depend on it (an application and its leftovers).
        bool othersDependOnIt = false;
        // Listed as a folder: when something else moves in its place, the items depending on it
        // are not tried.
        bool listedAsFolder = false;
    };

    enum class Outcome {
        notTried, // a stop, a lost guard or an item depended on that did not move came first
        moved,
        gone,   // no longer where it was listed: another program moved it first; no failure
        failed, // left where it is; `reason` says why
    };

    struct Step
    {
        Outcome outcome = Outcome::notTried;
        Platform::TrashedItem trashed; // where it went and what it was at the move, when moved
        Platform::TrashFailure failure = Platform::TrashFailure::none;
        QString reason; // when failed: the whole sentence, naming the item
    };

    struct Result
    {
        QList<Step> steps; // one per item, in the order given
        // A stop was asked for while items were still to be tried.
        bool stopped = false;
        // Why nothing more moved (what must stay could no longer be known); empty otherwise. The
        // item it was found at is the first with Outcome::notTried.
        QString guardLost;
        qsizetype guardLostAt = -1;

        qsizetype count(Outcome outcome) const;
    };

    // Asked before each item: true stops the moves there.
    using StopAsked = std::function<bool()>;

    static Result run(const QList<Item> &items, StoredKeptFolders &kept, const StopAsked &stopAsked = {});
};
