#pragma once

#include "Platform/Files/FileLanding.h"
#include "Platform/Text/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// Contents made while they are written: the producer hands its pieces, in order, to the writer
// it is given, which says false once a piece could not be written; the producer then stops and
// says false too. A large file so never has to be held whole in memory.
using PieceWriter = std::function<bool(QByteArrayView piece)>;
using ContentProducer = std::function<bool(const PieceWriter &)>;

struct WholeFileOptions
{
    Naming naming = Naming::replacing;
    // A regular file that is replaced hands its permissions on to the new one; otherwise the
    // new file gets `mode` less the umask.
    bool keepPermissions = false;
    mode_t mode = 0666;
    // Whether the file, and then its name, are waited onto the disk. Only for a small record
    // made once per item of a long run, whose loss in a crash costs less than a wait per item:
    // it is still checked, whole and named in one step, but a crash may leave it empty.
    bool synced = true;
    // Asked right before the finished file takes its name: when it says false the file does not
    // take it and the write fails with ENOLCK, whatever had the name untouched. A writer that
    // holds a lock for its write so checks that the lock is still its own.
    std::function<bool()> mayName = {};
};

// The one way a file is written whole: its contents go to a FileLanding in the folder open as
// `dirFd`, every write and the sync to the disk checked, and only a file that is whole and on
// the disk takes `name`; the folder is synced after, so that the name lasts too. File systems
// that have no sync say so, and there is nothing more to wait for on them. A failure gives the
// errno value of the step that failed (ECANCELED: the producer gave up), with whatever had
// the name untouched and nothing left behind. *replacedLink as in FileLanding::place().
Result<> writeFileWhole(int dirFd, const char *name, const ContentProducer &produce,
                        const WholeFileOptions &options = {}, std::optional<QByteArray> *replacedLink = nullptr);

// Saves bytes as the file `name` in an open folder in one step (writeFileWhole): on failure
// the old file is untouched, nothing is left behind, and the result gives the system's error
// and its text, such as "No space left on device". A link at the name is replaced, never written
// through; *replacedLink then receives what it pointed to.
Result<> writeFileInFolder(int dirFd, const char *name, const QByteArray &bytes,
                           std::optional<QByteArray> *replacedLink = nullptr);

// The same for a file that must not replace anything: the whole file takes `name` only when
// nothing (not even a link) stands there, in one step, so a name another writer took meanwhile
// is never overwritten. A taken name fails with EEXIST and leaves nothing; any other failure
// as above.
Result<> writeNewFileInFolder(int dirFd, const char *name, const QByteArray &bytes);

}
