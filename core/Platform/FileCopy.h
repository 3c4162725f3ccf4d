#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Platform {

// Copies one file so that the target's name always holds either the old file or the whole new
// one, also when the process is killed midway: a new file is written unnamed in the target's
// folder and linked into place once complete (a hidden ".<UUID>.tmp" file, renamed, where the
// system or the file system has no unnamed files); an existing file is replaced by such a
// temporary file and one rename. The data moves through the kernel where it can: a reflink where the file system
// shares blocks, else copy_file_range on Linux (fcopyfile on macOS), else a plain read/write
// loop; the holes of a sparse file stay holes wherever the system can tell where they are.
// Permissions and the modification time come along; a symbolic link is copied as a link.
// Other kinds of entries (pipes, sockets, devices) are refused. On any failure the temporary
// file is removed, the old target is left whole, false is returned and *error says why.
// *copiedBytes receives the source's size.
bool copyFileReplacing(const QByteArray &source, const QByteArray &target, QString *error = nullptr,
                       qint64 *copiedBytes = nullptr);
bool copyFileReplacing(const QString &source, const QString &target, QString *error = nullptr,
                       qint64 *copiedBytes = nullptr);

// The same from an entry of one open folder to a name in another (AT_FDCWD and a path work for
// the source too). Neither name is ever followed: the source entry is opened as it stands, and
// whatever stands at the target name is replaced as a whole — a link there is replaced itself,
// never written through; *replacedLink then receives what it pointed to (when the copied entry
// is not a link itself).
bool copyFileIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                        QString *error = nullptr, qint64 *copiedBytes = nullptr,
                        std::optional<QByteArray> *replacedLink = nullptr);

// Saves bytes as the file `name` in an open folder in one step, the same way: every write, the
// sync to the disk and the naming are checked, and only a file that is whole and on the disk
// takes the name. On failure the old file is untouched, nothing is left behind and *error says
// why (the system's text for the error, such as "No space left on device"). A link at the name
// is replaced, never written through; *replacedLink then receives what it pointed to.
bool writeFileInFolder(int dirFd, const char *name, const QByteArray &bytes, QString *error = nullptr,
                       std::optional<QByteArray> *replacedLink = nullptr);

// The same for a file that must not replace anything: the whole file takes `name` only when
// nothing (not even a link) stands there, in one step, so a name another writer took meanwhile
// is never overwritten. A taken name fails with *nameTaken set (when given) and leaves nothing.
bool writeNewFileInFolder(int dirFd, const char *name, const QByteArray &bytes, QString *error = nullptr,
                          bool *nameTaken = nullptr);

// For tests: makes every later writeFileInFolder() or writeNewFileInFolder() fail at one step with the given error
// number, as a failing disk would; nothing restores normal writing.
enum class WriteStep { Write, Sync, Naming };
void failWritesForTesting(std::optional<WriteStep> step, int errorNumber = 5 /* EIO */);

// What the symbolic link `name` in a folder points to; nothing when it is not a link.
std::optional<QByteArray> linkTextAt(int dirFd, const char *name);

// Removes the symbolic link `name` from a folder, the link alone and never what it points to;
// gives what it pointed to. Fails (with nothing removed, and *failure set) when the entry is
// anything but a link, also one that took the link's place meanwhile.
std::optional<QByteArray> removeLinkAt(int dirFd, const char *name, int *failure = nullptr);

// The name of a fresh temporary file: "." + an upper-case UUID + ".tmp".
QByteArray temporaryName();
// Whether `name` has exactly that form, as one of those files left by a copy that was killed.
bool isTemporaryName(const char *name);

// Creates folder with every missing parent; an existing folder is no failure.
bool makePath(const QByteArray &folder, QString *error = nullptr);
bool makePath(const QString &folder, QString *error = nullptr);

}
