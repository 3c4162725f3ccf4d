#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace Platform {

// Replaces the file at `path` with `bytes` in one step: a temporary file beside it is written,
// every write and the sync to disk checked, and only then renamed over the old name. Readers
// see the whole old file or the whole new one; when anything fails (a full disk, an I/O error)
// the old file stays whole, the temporary is removed and *error says why.
//
// The folder is never created: a missing folder is an error. A symbolic link standing at the
// file's name is replaced by the new file; its target is never written. The permissions of a
// file that is replaced are kept; a new file gets the usual ones (0666 less the umask).
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for contents made while they are written: `produce` hands its pieces, in order, to
// the writer it is given, which says false once a piece could not be written; `produce` then
// stops and says false too. A large file so never has to be held whole in memory.
using PieceWriter = std::function<bool(QByteArrayView piece)>;
bool saveAtomically(const QString &path, const std::function<bool(const PieceWriter &)> &produce,
                    QString *error = nullptr);

// The system calls a save makes. Tests put their own in place to make a save fail at a chosen
// step the way a full or failing disk does; a member left empty is the real call.
struct SaveSystemCalls
{
    std::function<ssize_t(int fd, const void *data, size_t size)> write;
    std::function<int(int fd)> sync;
    std::function<int(int fd)> close;
    std::function<int(const char *from, const char *to)> rename;
};
// Not for concurrent use with running saves; give an empty set to return to the real calls.
void setSaveSystemCallsForTesting(const SaveSystemCalls &calls);

}
