#pragma once

#include "PermissionsEnforced.h"

#include <QString>
#include <QStringList>

#include <memory>

// The ways config.json can be there and still not be read, as the tests of the store, the tool
// and the window put them in place, with the line the store says of each.
namespace UnreadableSettings {

// Adds the columns "what" and "reason" (the start of the store's line, "%1" standing for the
// file's path) and a row for each of `whats`, names of HostileFile::place(): "unreadable" (no
// permission to read it), "dangling link", "pipe" and "cut short".
void addRows(const QStringList &whats);

// Puts `what` at `path` (HostileFile::place()). An "unreadable" file stays so only while
// `enforced` lives, also for root: the caller skips when it is not active. False when it could
// not be made.
bool place(const QString &what, const QString &path, std::unique_ptr<PermissionsEnforced> &enforced);

}
