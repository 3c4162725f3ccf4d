#pragma once

#include "Models/ActivityEntry.h"

#include <QFuture>
#include <QString>

// The one way the windowed application adds to the activity log: a new entry stamped now,
// appended to the log both programs share. What each entry says is its caller's.
//
// An entry that cannot be written (another program keeps the log's lock past the bound, a full
// disk) is kept, in the order it was made, and written ahead of every later one as soon as the
// log can take it: tried again after a pause that grows to a bound (StoreRetry), at once when
// the log's lock is let go, and once more at the end of the program.
namespace ActivityRecorder {

// How an append on the store writer went.
struct Recorded
{
    bool written = false; // false: the log keeps what it held
    QString error;        // why not
    bool kept = false;    // not written yet: kept, and written once the log can take it
};
// The entry, stamped now, appended on the store writer after every write asked for before it,
// so that the log's lock, held by the other program, never stops the window.
QFuture<Recorded> post(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
                       qint64 itemCount);

// What a screen says after its work when its entry was not written: nothing when it was.
QString note(const Recorded &recorded);

// How many entries are kept unwritten, and why the latest attempt failed.
int keptCount();
QString keptError();

// The stores' folder changed: entries kept for the log's lock are tried now. Main thread.
void lockMayBeFree();
// Asks the store writer to write what is kept now, ahead of whatever is asked after: the end of
// the program. Main thread.
void retryNow();

}
