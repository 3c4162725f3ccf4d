#include "Platform/AtomicSave.h"

#include "Platform/DiskSync.h"
#include "Platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

SaveSystemCalls &testCalls()
{
    static SaveSystemCalls calls;
    return calls;
}

ssize_t callWrite(int fd, const void *data, size_t size)
{
    return testCalls().write ? testCalls().write(fd, data, size) : ::write(fd, data, size);
}

int callSync(int fd)
{
    return testCalls().sync ? testCalls().sync(fd) : syncToDisk(fd);
}

int callClose(int fd)
{
    return testCalls().close ? testCalls().close(fd) : ::close(fd);
}

int callRename(const char *from, const char *to)
{
    return testCalls().rename ? testCalls().rename(from, to) : ::rename(from, to);
}

// A hidden name beside the target for the file being written. The target's own name leads it
// so a leftover after a crash says whose it was; a long name is cut so the temporary still
// fits within the file system's 255 bytes.
QByteArray temporaryName(const QString &fileName)
{
    QString stem = fileName;
    while (stem.toUtf8().size() > 100)
        stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return '.' + QFile::encodeName(stem) + '.'
           + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".tmp";
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Large pieces at most, so one call never exceeds what write(2) takes at once.
        const size_t piece = size_t(qMin<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t n = callWrite(fd, data, piece);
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

bool fail(QString *error, const QString &path, int code)
{
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, errorText(code));
    return false;
}

} // namespace

bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveAtomically(path, [&bytes](const PieceWriter &write) { return write(bytes); }, error);
}

bool saveAtomically(const QString &path, const std::function<bool(const PieceWriter &)> &produce, QString *error)
{
    const QFileInfo target(path);
    if (path.isEmpty() || target.fileName().isEmpty())
        return fail(error, path, ENOENT);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray finalPath = QFile::encodeName(target.absoluteFilePath());

    // A file that is replaced keeps its permissions; a link at the name has none of its own.
    struct stat existing = {};
    const bool keepMode = ::lstat(finalPath.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + '/' + temporaryName(target.fileName());
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(error, path, errno);
    }
    if (fd < 0)
        return fail(error, path, EEXIST);

    const auto abandon = [&](int code, bool open) {
        if (open)
            callClose(fd);
        ::unlink(temporary.constData());
        return fail(error, path, code);
    };

    if (keepMode)
        ::fchmod(fd, existing.st_mode & 07777);
    int writeError = 0;
    const bool produced = produce([&](QByteArrayView piece) {
        if (writeError == 0 && !writeAll(fd, piece))
            writeError = errno != 0 ? errno : EIO;
        return writeError == 0;
    });
    if (writeError != 0)
        return abandon(writeError, true);
    if (!produced) // the contents could not be made; nothing of them is kept
        return abandon(ECANCELED, true);
    // The data must be on the disk before the name points at it, or a crash right after the
    // rename could leave an empty file where the old one was. File systems without a sync of
    // their own say so with these codes; there is nothing more to wait for on them.
    if (callSync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        return abandon(errno, true);
    // Some file systems report a failed write only here. On Linux the descriptor is gone even
    // when close is interrupted, and nothing was lost then.
    if (callClose(fd) != 0 && errno != EINTR)
        return abandon(errno, false);
    if (callRename(temporary.constData(), finalPath.constData()) != 0)
        return abandon(errno, false);

    // Make the new name itself last; a folder that cannot be synced changes nothing above.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        syncToDisk(folderFd);
        ::close(folderFd);
    }
    return true;
}

void setSaveSystemCallsForTesting(const SaveSystemCalls &calls)
{
    testCalls() = calls;
}

}
