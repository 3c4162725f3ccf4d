#pragma once

#include "Platform/Files/FileDataCopy.h"
#include "Platform/Text/Result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Platform {

class FileSyncPipeline;

// A file copied: the source's size, and what a symbolic link that stood at the target's name
// and was replaced pointed to (never for a copied entry that is a link itself).
struct CopiedFile
{
    qint64 size = 0;
    std::optional<QByteArray> replacedLink;
};

// Copies one file so that the target's name always holds either the old file or the whole new
// one, also when the process is killed midway: the copy is made in a FileLanding in the
// target's folder and named once complete. The data moves through the kernel where it can: a
// reflink where the file system shares blocks, else copy_file_range on Linux (fcopyfile on
// macOS), else a plain read/write loop; the holes of a sparse file stay holes wherever the system can tell where they
// are. A file that changes size while it is copied is not copied. Permissions and the modification time come along; a
// symbolic link is copied as a link. Other kinds of entries (pipes, sockets, devices) are refused (EINVAL, and
// `CopyFailure::notAFile`). On any failure the temporary file is removed and the old target is left whole; *failure,
// when given, tells which side failed.
Result<CopiedFile> copyFileReplacing(const QByteArray &source, const QByteArray &target,
                                     CopyFailure *failure = nullptr);
Result<CopiedFile> copyFileReplacing(const QString &source, const QString &target);

// The same from an entry of one open folder to a name in another (AT_FDCWD and a path work for
// the source too). Neither name is ever followed: the source entry is opened as it stands, and
// whatever stands at the target name is replaced as a whole — a link there is replaced itself,
// never written through, and the copied file tells what it pointed to. `starting`, when given,
// hears the size of a regular file once it is open and before its bytes are copied.
Result<CopiedFile> copyFileIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                                      CopyFailure *failure = nullptr,
                                      const std::function<void(qint64 size)> &starting = {});

// The folder a copy of a run lands in: one that others may see, or one the run made under a name
// no one else knows and that takes its own name only once all it holds is whole (see
// ConfinedTree::isUnseen()), where a file is written under its own name at once (on Linux; the
// portable build lands every file alike).
enum class TargetFolder { seen, unseen };

// How the copy of one file of a run ended: the file copied, or the failure and the side that
// met it.
struct CopyResult
{
    Result<CopiedFile> file = CopiedFile();
    CopyFailure failure; // of a file not copied
};

// The same for one file of a run of many: how it went, at once; or none when the file was
// handed to `syncs`, which syncs and names it beside the copy of the next files (where each file
// must be synced before it takes its name), and `named` then hears how it went, through `syncs`,
// in the order of the calls.
std::optional<CopyResult> copyFileIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                                             FileSyncPipeline &syncs,
                                             const std::function<void(const CopyResult &)> &named,
                                             const std::function<void(qint64 size)> &starting = {},
                                             TargetFolder where = TargetFolder::seen);

}
