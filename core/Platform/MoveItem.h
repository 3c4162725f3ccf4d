#pragma once

#include <QString>

namespace Platform {

class OpenFolder;

// Moves a file or folder to a new name on the same volume, refusing when anything at all is
// already at the new name (a dangling symbolic link included) — atomically, so a name taken
// between a caller's check and the move still never gets overwritten. On failure returns
// false and, when `error` is given, the system's reason.
bool moveItemWithoutReplacing(const QString &from, const QString &to, QString *error = nullptr);

// The same, from `fromName` in one open folder to `toName` in another: neither folder can be
// swapped for a link between the caller's checks and the move.
bool moveItemWithoutReplacing(const OpenFolder &fromFolder, const QString &fromName, const OpenFolder &toFolder,
                              const QString &toName, QString *error = nullptr);

// The system step beneath both: renames `from` in one folder to `to` in another (AT_FDCWD and
// paths work too) only when nothing is at `to`; a file moves by a hard link where the file
// system cannot rename exclusively. Gives 0, or the error number (EEXIST when the name is taken).
int renameWithoutReplacingAt(int fromDirFd, const char *from, int toDirFd, const char *to);

// True when something, even a dangling symbolic link, exists at `path`.
bool somethingExistsAt(const QString &path);

}
