#include "State/TrashAction.h"

#include "Components/DialogProvider.h"
#include "Platform/Folders/KeptFolders.h"
#include "Platform/Folders/Trash.h"
#include "Platform/Walks/ByteSum.h"
#include "Services/StoredKeptFolders.h"
#include "Services/TrashMoves.h"
#include "State/ActivityRecorder.h"
#include "State/WindowMoves.h"

#include <memory>

qint64 TrashAction::Result::movedBytes() const
{
    qint64 total = 0;
    for (const Item &item : moved)
        total = ByteSum::add(total, item.bytes);
    return total;
}

QFuture<TrashAction::Result> TrashAction::run(const Request &request, QWidget *parent)
{
    // What must stay is asked at each move — the setting may have changed while the question was
    // open, or while the items before this one moved — from config.json as it is then, and from
    // what the caller held once the user answered, which may not be saved. The work begins with
    // the question: a file that is there now and gone at a move leaves what must stay unknown.
    const auto chosenBy = request.pickedByUser ? Platform::KeptFolders::ChosenBy::user
                                               : Platform::KeptFolders::ChosenBy::program;
    auto kept = std::make_shared<StoredKeptFolders>(chosenBy);
    AppPlatform::ConfirmationRequest question;
    question.title = request.title;
    question.message = request.message;
    for (const Choice &choice : request.choices)
        question.choices.append(choice.button);
    const std::optional<int> answer = AppPlatform::DialogProvider::current().runConfirmation(question, parent);
    if (!answer || *answer < 0 || *answer >= request.choices.size())
        return {};
    // What the caller holds is learnt here, among its own objects; the mover keeps a copy.
    if (request.kept)
        kept->alsoKeep([held = request.kept()] { return held; });
    Request work = request;
    work.kept = nullptr;
    return WindowMoves::shared().start(
        [work = std::move(work), choice = *answer, kept](const WindowMoves::StopAsked &stopAsked) {
            return moveAndRecord(work, choice, *kept, stopAsked);
        });
}

TrashAction::Result TrashAction::moveAndRecord(const Request &request, int choice, StoredKeptFolders &kept,
                                               const std::function<bool()> &stopAsked)
{
    Result result;
    result.choice = choice;
    const QList<Item> &items = request.choices.at(choice).items;
    QList<TrashMoves::Item> moves;
    for (const Item &item : items)
        moves.append({item.path, item.within, item.othersDependOnIt, item.listedAsFolder});
    const TrashMoves::Result done = TrashMoves::run(moves, kept, stopAsked);
    result.keptUnknown = done.guardLost;
    result.stopped = done.stopped;
    bool dependentLeft = false; // an item left once the guard was lost, that others depend on
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        const TrashMoves::Step &step = done.steps.at(i);
        switch (step.outcome) {
        case TrashMoves::Outcome::moved: {
            Item moved = item;
            moved.bytes = step.trashed.freedBytes(item.bytes, item.listedBytes < 0 ? item.bytes : item.listedBytes);
            result.moved.append(moved);
            break;
        }
        case TrashMoves::Outcome::gone:
            result.gone.append(item);
            break;
        case TrashMoves::Outcome::failed:
            result.notMoved.append({item, step.reason, Failure::Kind::refused});
            break;
        case TrashMoves::Outcome::notTried:
            // Nothing more moves once what must stay cannot be known: each item left says why,
            // unless it depends on one that did not move.
            if (done.guardLostAt >= 0 && i >= done.guardLostAt && !dependentLeft) {
                result.notMoved.append(
                    {item, Platform::cannotMoveText(item.path, done.guardLost), Failure::Kind::keptUnknown});
                dependentLeft = item.othersDependOnIt;
            } else {
                result.notTried.append(item);
            }
            break;
        }
    }
    if (result.moved.isEmpty() || !request.note)
        return result;
    const Note note = request.note(result);
    result.recording =
        ActivityRecorder::post(request.kind, note.title, note.detail, result.movedBytes(), result.moved.size());
    return result;
}
