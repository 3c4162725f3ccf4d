#pragma once

#include "Models/ActivityEntry.h"

#include <QFuture>
#include <QString>

// The one way the windowed application adds to the activity log: a new entry stamped now,
// appended to the log both programs share. What each entry says is its caller's.
namespace ActivityRecorder {

// How an append on the store writer went.
struct Recorded
{
    bool written = false; // false: the log keeps what it held
    QString error;        // why not
};
// The entry, stamped now, appended on the store writer after every write asked for before it,
// so that the log's lock, held by the other program, never stops the window.
QFuture<Recorded> post(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
                       qint64 itemCount);

}
