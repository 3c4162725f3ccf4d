#include "Platform/Files/WholeFileWrite.h"

#include "Platform/Files/DiskSync.h"
#include "Platform/Files/FileSystemCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

namespace {

// False, with errno set, unless every byte went in.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Large pieces at most, so one call never exceeds what write(2) takes at once.
        const size_t piece = size_t(qMin<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t n = SystemCall::write(fd, data, piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC; // a regular file that takes nothing more has no room left
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// The data must be on the disk before the name points at it, or a crash right after the naming
// could leave an empty file where the old one was. File systems without a sync of their own
// say so with these codes.
bool syncedAsFarAsCan(int fd)
{
    return SystemCall::sync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

void keepPermissionsOf(int dirFd, const char *name, int fd)
{
    // A link at the name has none of its own to hand on.
    struct stat existing;
    if (::fstatat(dirFd, name, &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
}

}

Result<> writeFileWhole(int dirFd, const char *name, const ContentProducer &produce, const WholeFileOptions &options,
                        std::optional<QByteArray> *replacedLink)
{
    if (replacedLink)
        replacedLink->reset();
    FileLanding landing(dirFd);
    if (const Result<> opened = landing.open(options.mode); !opened)
        return opened;
    if (options.keepPermissions)
        keepPermissionsOf(dirFd, name, landing.fd());
    int writeError = 0;
    const bool produced = produce([&](QByteArrayView piece) {
        if (writeError == 0 && !writeAll(landing.fd(), piece))
            writeError = errno != 0 ? errno : EIO;
        return writeError == 0;
    });
    if (writeError != 0)
        return Result<>::failed(writeError);
    if (!produced) // the contents could not be made; nothing of them is kept
        return Result<>::failed(ECANCELED);
    if (options.synced && !syncedAsFarAsCan(landing.fd()))
        return Result<>::failed(errno);
    if (options.mayName && !options.mayName())
        return Result<>::failed(ENOLCK);
    if (const Result<> placed = landing.place(name, options.naming, replacedLink); !placed)
        return placed;
    // The new name on the disk too; a folder that cannot be synced changes nothing above.
    if (options.synced)
        (void)syncToDisk(dirFd);
    return {};
}

Result<> writeFileInFolder(int dirFd, const char *name, const QByteArray &bytes,
                           std::optional<QByteArray> *replacedLink)
{
    const auto whole = [&bytes](const PieceWriter &write) { return write(bytes); };
    return writeFileWhole(dirFd, name, whole, {}, replacedLink);
}

Result<> writeNewFileInFolder(int dirFd, const char *name, const QByteArray &bytes)
{
    const auto whole = [&bytes](const PieceWriter &write) { return write(bytes); };
    return writeFileWhole(dirFd, name, whole, {Naming::withoutReplacing});
}

}
