#include "Platform/Files/FileCopy.h"

#include "Platform/Files/DevicePairMemo.h"
#include "Platform/Files/DiskSync.h"
#include "Platform/Files/FileDataCopy.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/FileLanding.h"
#include "Platform/Files/FileSyncPipeline.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/StatTimes.h"
#include "Platform/Files/SymbolicLinks.h"
#include "Platform/Files/TemporaryName.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __APPLE__
#include <sys/attr.h>
#include <sys/clonefile.h>
#endif

namespace Platform {

namespace {

int retryOpenAt(int dirFd, const char *path, int flags)
{
    int fd;
    do {
        fd = ::openat(dirFd, path, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

#ifdef __APPLE__
// The system shares the blocks of the whole file in one call (holes included); the clone is
// made under a temporary name and then named like any other landing. False: copy the data.
bool cloneIntoLanding(int in, const struct stat &st, int dirFd, FileLanding *landing)
{
    struct stat folder;
    const dev_t targetDevice = ::fstat(dirFd, &folder) == 0 ? folder.st_dev : dev_t(-1);
    if (st.st_size == 0 || cloneRefusals().holds(st.st_dev, targetDevice))
        return false;
    const QByteArray temporary = temporaryName();
    if (::fclonefileat(in, dirFd, temporary.constData(), 0) != 0) {
        cloneRefusals().rememberRefusal(st.st_dev, targetDevice, errno);
        return false;
    }
    // Read-only is enough for setting the mode and the times, also of a file that is read-only.
    FileDescriptor clone(retryOpenAt(dirFd, temporary.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!clone) {
        ::unlinkat(dirFd, temporary.constData(), 0);
        return false;
    }
    landing->adopt(std::move(clone), temporary);
    return true;
}
#endif

// On failure, `failure` tells the side of the step that failed.
Result<> copyLinkIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                            const struct stat &st, CopyFailure &failure)
{
    const Result<QByteArray> text = linkTextAt(sourceDirFd, source);
    if (!text)
        return sourceFailed(failure, text.error());
    const QByteArray temp = temporaryName();
    if (::symlinkat(text->constData(), targetDirFd, temp.constData()) != 0)
        return targetFailed(failure, errno);
    const struct timespec times[2] = {accessTimeOf(st), modificationTimeOf(st)};
    ::utimensat(targetDirFd, temp.constData(), times, AT_SYMLINK_NOFOLLOW); // best effort
    if (::renameat(targetDirFd, temp.constData(), targetDirFd, target) != 0) {
        const int why = errno;
        ::unlinkat(targetDirFd, temp.constData(), 0);
        return targetFailed(failure, why);
    }
    return {};
}

// Makes the file that is to be named `target` in `landing`, with `mode` less the umask.
Result<> openLanding(FileLanding &landing, const char *target, mode_t mode, TargetFolder where)
{
#if SORVANE_LINUX_CALLS
    // Unseen until its folder is named, and removed by the landing if it is not whole: so a name
    // is never seen holding part of a file, even where the process is killed, since the folder
    // then never takes its name. Where something stands there after all, the file lands as in
    // any other folder.
    if (where == TargetFolder::unseen) {
        Result<> opened = landing.openNamed(target, mode);
        if (opened.error() != EEXIST)
            return opened;
    }
#else
    Q_UNUSED(target);
    Q_UNUSED(where);
#endif
    return landing.open(mode);
}

// Where a copied file goes to be synced and named beside the copy, and what the caller hears of
// it then; `handed` tells whether it went.
struct Handover
{
    FileSyncPipeline &syncs;
    FileSyncPipeline::Named named;
    bool handed = false;
};

// The regular file open as `in`, whose status is `st`, with its permissions and times, as
// `target`; on failure, `failure` tells the side of the step that failed.
Result<> copyRegularFile(FileDescriptor in, const struct stat &st, int targetDirFd, const char *target,
                         std::optional<QByteArray> *replacedLink, Handover *handover, TargetFolder where,
                         CopyFailure &failure)
{
    auto landing = std::make_unique<FileLanding>(targetDirFd);
    bool cloned = false;
#ifdef __APPLE__
    cloned = cloneIntoLanding(in.get(), st, targetDirFd, landing.get());
#endif
    // Made with the source's permissions at once, so that only a umask that takes some away (or
    // the special bits, which the making leaves out) costs a change of mode: the file is unnamed
    // or hidden until it is whole, and gets no more than the source allows anyway.
    if (!cloned) {
        if (const Result<> opened = openLanding(*landing, target, st.st_mode & 0777, where); !opened)
            return targetFailed(failure, opened);
    }
    const std::optional<struct stat> &made = landing->made();
    const dev_t targetDevice = made ? made->st_dev : dev_t(-1);
    if (!cloned) {
        if (Result<> moved = copyFileData(in.get(), landing->fd(), st, targetDevice, &failure); !moved)
            return moved;
    }
    if ((!made || (made->st_mode & 07777) != (st.st_mode & 07777)) && ::fchmod(landing->fd(), st.st_mode & 07777) != 0
        && ::fchmod(landing->fd(), st.st_mode & 0777) != 0)
        return targetFailed(failure, errno);
    const struct timespec times[2] = {accessTimeOf(st), modificationTimeOf(st)};
    if (::futimens(landing->fd(), times) != 0)
        return targetFailed(failure, errno);
    in.reset();
#if !SORVANE_LINUX_CALLS
    // Without one flush of the whole file system that tells what it failed to store (see
    // syncFileSystem), each copy is on the drive before it takes its name: synced beside the
    // copy where a run hands it over, else here.
    if (handover) {
        // Not moved: a copy whose hand-over failed may be made and handed over once more.
        if (const Result<> handed =
                handover->syncs.hand(std::move(landing), targetDirFd, target, Naming::replacing, handover->named);
            !handed)
            return targetFailed(failure, handed);
        handover->handed = true;
        return {};
    }
    if (const Result<> synced = syncToDisk(landing->fd()); !synced)
        return targetFailed(failure, synced.error());
#else
    Q_UNUSED(handover);
#endif
    if (const Result<> placed = landing->place(target, Naming::replacing, replacedLink); !placed)
        return targetFailed(failure, placed);
    return {};
}

// On failure, *failed (when given) tells the side that failed.
Result<CopiedFile> copyInto(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                            CopyFailure *failed, const std::function<void(qint64 size)> &starting, Handover *handover,
                            TargetFolder where = TargetFolder::seen)
{
    // O_NOFOLLOW and O_NONBLOCK: a link is refused (and copied as a link below), and a pipe or
    // device cannot make the open hang; the fstat decides on what was actually opened.
    FileDescriptor in(retryOpenAt(sourceDirFd, source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    CopyFailure failure;
    std::optional<QByteArray> replacedLink;
    Result<> copied;
    if (!in) {
        const int why = errno;
        copied = sourceFailed(failure, why);
        if (why == ELOOP && ::fstatat(sourceDirFd, source, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            copied = copyLinkIntoFolder(sourceDirFd, source, targetDirFd, target, st, failure);
    } else if (::fstat(in.get(), &st) != 0) {
        copied = sourceFailed(failure, errno);
    } else if (!S_ISREG(st.st_mode)) {
        failure = CopyFailure{CopyFailure::Side::source, false, true};
        copied = Result<>::failed(EINVAL, QStringLiteral("Not a regular file"));
    } else {
        if (starting)
            starting(qint64(st.st_size));
        copied = copyRegularFile(std::move(in), st, targetDirFd, target, &replacedLink, handover, where, failure);
    }
    if (!copied) {
        if (failed)
            *failed = failure;
        return Result<CopiedFile>::failedAs(copied);
    }
    return CopiedFile{qint64(st.st_size), std::move(replacedLink)};
}

}

Result<CopiedFile> copyFileReplacing(const QByteArray &source, const QByteArray &target, CopyFailure *failure)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    const FileDescriptor dir(retryOpenAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        const int why = errno;
        if (failure)
            *failure = CopyFailure{CopyFailure::Side::target};
        return Result<CopiedFile>::failed(why);
    }
    return copyFileIntoFolder(AT_FDCWD, source.constData(), dir.get(), target.constData() + slash + 1, failure);
}

Result<CopiedFile> copyFileReplacing(const QString &source, const QString &target)
{
    return copyFileReplacing(QFile::encodeName(source), QFile::encodeName(target));
}

Result<CopiedFile> copyFileIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                                      CopyFailure *failure, const std::function<void(qint64 size)> &starting)
{
    return copyInto(sourceDirFd, source, targetDirFd, target, failure, starting, nullptr);
}

std::optional<CopyResult> copyFileIntoFolder(int sourceDirFd, const char *source, int targetDirFd, const char *target,
                                             FileSyncPipeline &syncs,
                                             const std::function<void(const CopyResult &)> &named,
                                             const std::function<void(qint64 size)> &starting, TargetFolder where)
{
    auto result = std::make_shared<CopyResult>();
    // Heard only once copyInto() has handed the file over and given its size.
    Handover handover{syncs, [result, named](const Result<std::optional<QByteArray>> &landed) {
                          if (!landed) {
                              result->file = Result<CopiedFile>::failedAs(landed);
                              result->failure = CopyFailure{CopyFailure::Side::target};
                          } else if (result->file) {
                              result->file = CopiedFile{result->file->size, *landed};
                          }
                          named(*result);
                      }};
    result->file = copyInto(sourceDirFd, source, targetDirFd, target, &result->failure, starting, &handover, where);
    // The files waiting for their syncs hold descriptors of the process's own: where it may open
    // no more, those are finished first and the copy is tried once again, rather than fail for a
    // limit the run itself reached. Nothing of a failed copy stands in its place.
    const int failure = result->file.error();
    if (!result->file && !handover.handed && (failure == EMFILE || failure == ENFILE) && syncs.waiting() > 0) {
        syncs.finish();
        *result = CopyResult();
        result->file = copyInto(sourceDirFd, source, targetDirFd, target, &result->failure, starting, &handover, where);
    }
    if (handover.handed)
        return std::nullopt;
    return *result;
}

}
