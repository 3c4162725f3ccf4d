#include "State/TrashAction.h"

#include "Components/DialogProvider.h"
#include "Platform/ByteSum.h"
#include "Platform/KeptFolders.h"
#include "Platform/Trash.h"
#include "Services/StoredKeptFolders.h"
#include "State/ActivityRecorder.h"

#include <QDir>
#include <QFileInfo>

qint64 TrashAction::Result::movedBytes() const
{
    qint64 total = 0;
    for (const Item &item : moved)
        total = ByteSum::add(total, item.bytes);
    return total;
}

TrashAction::Result TrashAction::run(const Request &request, QWidget *parent)
{
    AppPlatform::ConfirmationRequest question;
    question.title = request.title;
    question.message = request.message;
    for (const Choice &choice : request.choices)
        question.choices.append(choice.button);
    const std::optional<int> answer = AppPlatform::DialogProvider::current().runConfirmation(question, parent);
    if (!answer || *answer < 0 || *answer >= request.choices.size())
        return Result();
    return moveAndRecord(request, *answer);
}

TrashAction::Result TrashAction::moveAndRecord(const Request &request, int choice)
{
    Result result;
    result.choice = choice;
    const QList<Item> &items = request.choices.at(choice).items;
    const auto chosenBy =
        request.pickedByUser ? Platform::KeptFolders::ChosenBy::user : Platform::KeptFolders::ChosenBy::program;
    // What must stay is asked at each move — the setting may have changed while the question was
    // open, or while the items before this one moved — from config.json as it is then, and from
    // what the caller holds that may not be saved.
    StoredKeptFolders kept(chosenBy);
    if (request.kept)
        kept.alsoKeep(request.kept);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        QString unknown;
        const Platform::KeptFolders *keep = kept.now(&unknown);
        if (!keep) {
            // Nothing moves while what must stay cannot be known, and what depends on this item
            // stays with it.
            result.notMoved.append({item, QStringLiteral("Cannot move \"%1\" to the Trash: %2").arg(item.path, unknown)});
            if (item.othersDependOnIt) {
                result.notTried = items.mid(i + 1);
                break;
            }
            continue;
        }
        QString reason;
        const QString within = item.within.isEmpty() ? QFileInfo(QDir::cleanPath(item.path)).absolutePath() : item.within;
        Platform::TrashedItem trashed;
        if (Platform::moveToTrashWithin(within, item.path, keep, &trashed, &reason)) {
            Item moved = item;
            moved.bytes = trashed.freedBytes(item.bytes, item.listedBytes < 0 ? item.bytes : item.listedBytes);
            result.moved.append(moved);
            if (item.othersDependOnIt && item.listedAsFolder && !trashed.isFolder) {
                result.notTried = items.mid(i + 1);
                break;
            }
            continue;
        }
        result.notMoved.append({item, reason});
        if (item.othersDependOnIt) {
            result.notTried = items.mid(i + 1);
            break;
        }
    }
    if (result.moved.isEmpty() || !request.note)
        return result;
    const Note note = request.note(result);
    result.recorded = ActivityRecorder::record(request.kind, note.title, note.detail, result.movedBytes(),
                                               result.moved.size(), &result.recordError);
    return result;
}
