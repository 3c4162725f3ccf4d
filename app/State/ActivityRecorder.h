#pragma once

#include "Models/ActivityEntry.h"

#include <QString>

// The one way the windowed application adds to the activity log: a new entry stamped now,
// appended to the log both programs share. What each entry says is its caller's.
namespace ActivityRecorder {

// False when the log could not be written (the log then keeps what it held), with the reason
// in *error.
bool record(ActivityEntry::Kind kind, const QString &title, const QString &detail, qint64 bytesAffected,
            qint64 itemCount, QString *error = nullptr);

}
