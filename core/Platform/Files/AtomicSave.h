#pragma once

#include "Platform/Files/WholeFileWrite.h"

#include <QByteArray>
#include <QString>

namespace Platform {

// Replaces the file at `path` with `bytes` in one step (writeFileWhole in the file's folder):
// readers see the whole old file or the whole new one; when anything fails (a full disk, an
// I/O error) the old file stays whole, nothing is left behind and the result says why, in
// words that name the file.
//
// The folder is never created: a missing folder is an error. A symbolic link standing at the
// file's name is replaced by the new file; its target is never written. The permissions of a
// file that is replaced are kept; a new file gets the usual ones (0666 less the umask).
Result<> saveAtomically(const QString &path, const QByteArray &bytes);

// The same for contents made while they are written (see ContentProducer). `mayName`, when
// given, is asked right before the new file takes the name (WholeFileOptions::mayName).
Result<> saveAtomically(const QString &path, const ContentProducer &produce, const std::function<bool()> &mayName = {});

}
