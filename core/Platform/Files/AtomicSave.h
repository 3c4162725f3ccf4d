#pragma once

#include "Platform/Files/WholeFileWrite.h"

#include <QByteArray>
#include <QString>

namespace Platform {

// Replaces the file at `path` with `bytes` in one step (writeFileWhole in the file's folder):
// readers see the whole old file or the whole new one; when anything fails (a full disk, an
// I/O error) the old file stays whole, nothing is left behind and *error says why.
//
// The folder is never created: a missing folder is an error. A symbolic link standing at the
// file's name is replaced by the new file; its target is never written. The permissions of a
// file that is replaced are kept; a new file gets the usual ones (0666 less the umask).
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for contents made while they are written (see ContentProducer). `mayName`, when
// given, is asked right before the new file takes the name (WholeFileOptions::mayName).
bool saveAtomically(const QString &path, const ContentProducer &produce, QString *error = nullptr,
                    const std::function<bool()> &mayName = {});

}
