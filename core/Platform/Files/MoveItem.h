#pragma once

#include "Platform/Text/Result.h"

#include <QString>

namespace Platform {

class OpenFolder;

// Moves a file or folder to a new name on the same volume, refusing when anything at all is
// already at the new name (a dangling symbolic link included) — atomically, so a name taken
// between a caller's check and the move still never gets overwritten (EEXIST).
Result<> moveItemWithoutReplacing(const QString &from, const QString &to);

// The same, from `fromName` in one open folder to `toName` in another: neither folder can be
// swapped for a link between the caller's checks and the move.
Result<> moveItemWithoutReplacing(const OpenFolder &fromFolder, const QString &fromName, const OpenFolder &toFolder,
                                  const QString &toName);

// renameat() that refuses, with EEXIST, when anything is at the new name: the system's own
// exclusive rename where there is one; else a hard link and an unlink for a file, and for a
// folder the rename onto an empty folder made for it a moment before (a rename puts a folder
// only in the place of an empty folder). Where hard links are refused (FAT, exFAT, another
// user's file under protected hard links) a file is renamed onto an empty file made for it a
// moment before. Never a copy. Fails with the errno of the step that failed.
Result<> renameWithoutReplacing(int fromFd, const char *from, int toFd, const char *to);

// Tests make a step of it fail, the way a file system without the call refuses it, through
// setFileSystemCallsForTesting (Platform/Files/FileSystemCalls.h): its `exclusiveRename`, `link` and
// `claimed` members.

// True when something, even a dangling symbolic link, exists at `path`.
bool somethingExistsAt(const QString &path);

}
