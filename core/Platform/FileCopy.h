#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Platform {

// Copies one file to target so that the target's name always holds either the old file or
// the whole new one, also when the process is killed midway: a new file is written unnamed in
// the target's folder and linked into place once complete (a hidden ".<UUID>.tmp" file where
// the file system has no unnamed files); an existing file is replaced by such a temporary file
// and one rename. The data moves through the kernel: a reflink where the file system shares
// blocks, else copy_file_range, else a plain read/write loop. Permissions and the modification
// time come along; a symbolic link is copied as a link. Other kinds of entries (pipes,
// sockets, devices) are refused. On any failure the temporary file is removed, the old target
// is left whole, false is returned and *error says why. *copiedBytes receives the source's size.
bool copyFileReplacing(const QByteArray &source, const QByteArray &target, QString *error = nullptr,
                       qint64 *copiedBytes = nullptr);
bool copyFileReplacing(const QString &source, const QString &target, QString *error = nullptr,
                       qint64 *copiedBytes = nullptr);

// The same with the source given relative to a folder descriptor, as the *at() calls take it
// (AT_FDCWD and a path work too).
bool copyFileReplacingAt(int sourceDirFd, const char *source, const QByteArray &target, QString *error = nullptr,
                         qint64 *copiedBytes = nullptr);

// The name of a fresh temporary file for target's folder: "." + an upper-case UUID + ".tmp".
QByteArray temporaryNameFor(const QByteArray &targetFolder);

// Creates folder with every missing parent; an existing folder is no failure.
bool makePath(const QByteArray &folder, QString *error = nullptr);
bool makePath(const QString &folder, QString *error = nullptr);

}
