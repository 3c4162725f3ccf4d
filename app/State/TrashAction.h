#pragma once

#include "Models/ActivityEntry.h"
#include "Models/ProtectedFolders.h"
#include "State/ActivityRecorder.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class StoredKeptFolders;

// The one way a screen moves items to the Trash: it asks first, moves what the user agreed to,
// and records in the activity log what really moved. Nothing is ever deleted.
//
// - The question goes through the dialog provider, so tests answer it without a dialog; "Cancel"
//   is its default and Escape button. A request may offer several choices (the application
//   manager's "with leftovers" and "bundle only"), each with its own items.
// - Every item of the chosen choice is tried once, in order, through the platform's Trash; a
//   failure is kept with its reason and the next item follows, unless the items after it
//   depend on the one that failed (or on a folder found to be something else at its move):
//   those are then left where they are. An item that is or holds a folder that must stay, one
//   that lies inside such a folder (unless the user picked it, see Request::pickedByUser), one
//   that is or holds a mount point, or one that is no longer reached from where it was listed
//   without a link, is such a failure — decided at its move, not when the question was asked:
//   which folders must stay is asked again for every item (Request::kept), and once that
//   cannot be known (config.json cannot be read, or is gone though it was there when the
//   question was asked) nothing more moves: every item left is such a failure. An item that
//   is no longer there at all is no failure: it is told apart as gone. (The loop is
//   TrashMoves, which the tool's clean goes through too.)
// - One activity entry is appended for the items that moved, with their count and the bytes
//   they freed only; none when nothing moved or the request describes no entry.
// The question is asked on the calling (main) thread; the moves run on the window's mover
// (WindowMoves), which asks for the entry there, once they have ended, on the store writer
// after every write asked for before it. The outcome comes back through a future: the entry is
// written also when the screen that asked is gone by then.
class TrashAction
{
public:
    struct Item
    {
        QString path;
        // As the screen measured it; counted only when the item moved, and in `moved` as what
        // the move freed (a link found in the item's place frees only itself).
        qint64 bytes = 0;
        QString key; // the screen's own name for the item (an id), handed back as given
        // The items after this one depend on it (an application and its leftovers): when it
        // cannot be moved, none of them is tried.
        bool othersDependOnIt = false;
        // The place the item was listed in (the folder scanned or shown): the move reaches the
        // item from there without following a link. Empty: the folder holding it.
        QString within;
        // Its size as listed where `bytes` is less (files it shares with other items through
        // hard links counted with them); -1: as `bytes`.
        qint64 listedBytes = -1;
        // Listed as a folder (an application bundle). When something else stands in its place
        // at the move (a link put there), that moves as what it is, but the items depending on
        // the folder are not tried: they were the folder's, not the link's.
        bool listedAsFolder = false;
    };

    struct Choice
    {
        QString button; // the destructive button's text
        QList<Item> items;
    };

    struct Failure
    {
        // Why it stayed, as a kind: its own move was refused, or nothing more moved once which
        // folders must stay could no longer be known (Result::keptUnknown says why, once).
        enum class Kind { refused, keptUnknown };

        Item item;
        QString reason; // the Trash's whole sentence, which names the item (Platform::cannotMoveText)
        Kind kind = Kind::refused;
    };

    struct Result
    {
        std::optional<int> choice; // the choice taken; none when the user cancelled
        QList<Item> moved;         // in the order they were tried
        QList<Failure> notMoved;
        // No longer where they were listed (another program moved them first): no failure,
        // and nothing moved in their stead. The items depending on one of them are not tried.
        QList<Item> gone;
        // Left in place because an item they depend on did not move, or because the program
        // was ending (`stopped`).
        QList<Item> notTried;
        bool stopped = false; // the program was ending: the moves stopped between two items
        // Why nothing more moved: which folders must stay could no longer be known (config.json
        // cannot be read, or is gone); empty while it was known at every move.
        QString keptUnknown;
        // The activity entry's append, made on the store writer so that the log's lock, held by
        // the other program, never stops the window: how it went comes through the future
        // (a LatestRequest delivers it). Not valid when no entry was asked for.
        QFuture<ActivityRecorder::Recorded> recording;

        bool confirmed() const { return choice.has_value(); }
        qint64 movedBytes() const;
    };

    // What the activity log says of the moved items; the entry's count and bytes are those of
    // the moved items.
    struct Note
    {
        QString title;
        QString detail;
    };

    // The folders a move must leave alone, besides the home folder.
    using Kept = ProtectedFolders::Kept;

    struct Request
    {
        QString title;   // the confirmation's title
        QString message; // and its message
        QList<Choice> choices;
        ActivityEntry::Kind kind = ActivityEntry::Kind::clean;
        // What must never leave besides the home folder: the folders that are backed up and the
        // backup destination, as config.json names them at the moment of each move
        // (StoredKeptFolders), together with what this gives — the folders the caller holds,
        // which a failed save may have kept out of the file. config.json is read again before
        // every item, so that a folder protected while the question was open, or during the
        // moves, stays; this is asked once the user has answered, on the calling thread (it may
        // read the caller's objects), and what it gave is kept for every item. Once config.json
        // cannot be read, nothing more moves.
        std::function<Kept()> kept;
        // One item the user picked and confirmed: it may go from inside a kept folder (the
        // Trash gives it back, the backup still holds it); the kept folders themselves, and
        // what holds them, still stay. Lists the program found by itself leave this false.
        bool pickedByUser = false;
        // Words the entry from the result (called only when something moved); empty for a
        // screen that records nothing. Called on the mover, so it holds only copies, never the
        // screen's objects.
        std::function<Note(const Result &)> note;
    };

    // Asks, moves and records as told above; `parent` is the window the question belongs to
    // (the active window when null). The future gives the outcome once the moves and the
    // asking for the entry are done; it is not valid when the user cancelled.
    static QFuture<Result> run(const Request &request, QWidget *parent = nullptr);

private:
    static Result moveAndRecord(const Request &request, int choice, StoredKeptFolders &kept,
                                const std::function<bool()> &stopAsked);
};
