#include "Services/StoreFiles.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/MakePath.h"
#include "Platform/Files/MoveItem.h"
#include "Platform/Files/RegularFile.h"
#include "Platform/Files/StatTimes.h"
#include "Platform/Text/PathText.h"
#include "Platform/Text/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoreFiles {

bool makeFolder(const QString &folder, QString *error)
{
    if (const Platform::Result<> made = Platform::makePath(folder); !made) {
        if (error)
            *error = QStringLiteral("Cannot create \"%1\": %2").arg(folder, made.text());
        return false;
    }
    return true;
}

FileStamp stampOf(const struct stat &status)
{
    FileStamp stamp;
    stamp.id = Platform::FileIdentity::of(status);
    stamp.size = status.st_size;
    const struct timespec modified = Platform::modificationTimeOf(status);
    const struct timespec changed = Platform::statusChangeTimeOf(status);
    stamp.modifiedNs = qint64(modified.tv_sec) * 1000000000 + modified.tv_nsec;
    stamp.changedNs = qint64(changed.tv_sec) * 1000000000 + changed.tv_nsec;
    // The kernel's own clock, never Platform::Clock: it is compared with the times the file
    // system stamps, which a clock that a test has set would not match.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    constexpr qint64 kTimeStepNs = 2'000'000'000;
    stamp.racy = nowNs - std::max(stamp.modifiedNs, stamp.changedNs) < kTimeStepNs;
    return stamp;
}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

ReadResult openForReading(QFile &file, std::optional<FileStamp> *stamp, qint64 maxBytes, QString *refusal)
{
    const QString path = file.fileName();
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    // A file saved for the first time appears at its name between the open and the look that
    // follows: it is opened again, a few times at most, rather than taken for a broken link.
    constexpr int kOpenings = 4;
    for (int opening = 1;; ++opening) {
        const Platform::Result<> opened = Platform::openRegularFile(path, file, maxBytes, &status);
        if (opened)
            break;
        if (refusal)
            *refusal = opened.text();
        switch (opened.error()) {
        case ENOENT: {
            struct stat atName;
            if (::lstat(name.constData(), &atName) != 0)
                return ReadResult::missing;
            // A link that leads nowhere is something at the name all the same: not to be
            // written through unseen.
            struct stat target;
            if (S_ISLNK(atName.st_mode) && ::stat(name.constData(), &target) != 0) {
                if (refusal)
                    *refusal = QStringLiteral("\"%1\" is a symbolic link that leads nowhere.").arg(path);
                return ReadResult::unreadable;
            }
            if (opening < kOpenings)
                continue;
            if (refusal)
                *refusal = QStringLiteral("\"%1\" kept changing while it was opened.").arg(path);
            return ReadResult::unreadable;
        }
        case Platform::kNotRegularFile:
        case EFBIG:
            return ReadResult::refused;
        default:
            return ReadResult::unreadable;
        }
    }
    if (stamp)
        *stamp = stampOf(status);
    return ReadResult::read;
}

ReadResult readFile(const QString &path, QByteArray *bytes, std::optional<FileStamp> *stamp, QString *refusal)
{
    QFile file(path);
    if (const ReadResult opened = openForReading(file, stamp, kReadLimit, refusal); opened != ReadResult::read)
        return opened;
    const Platform::Result<> read = Platform::readOpenedRegularFile(file, path, kReadLimit, bytes);
    if (read)
        return ReadResult::read;
    if (refusal)
        *refusal = read.text();
    return read.error() == EFBIG ? ReadResult::refused : ReadResult::unreadable;
}

QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, kDigestAlgorithm);
}

std::optional<QByteArray> digestOfFile(const QString &path)
{
    // Asked at every move while a configuration is freshly written: the plain calls, no more of
    // them than it takes. Opened as openForReading() opens, without waiting at a named pipe.
    Platform::FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status;
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kReadLimit)
        return std::nullopt;
    QCryptographicHash hash(kDigestAlgorithm);
    // One byte more than the file holds: most often it is read whole at the first call.
    QByteArray piece(int(std::min<qint64>(status.st_size + 1, 64 * 1024)), Qt::Uninitialized);
    for (qint64 total = 0;;) {
        const ssize_t got = ::read(fd.get(), piece.data(), size_t(piece.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return hash.result();
        total += got;
        if (total > kReadLimit)
            return std::nullopt;
        hash.addData(QByteArrayView(piece.constData(), got));
    }
}

std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error, const QString &word)
{
    const QString base = keptAsideName(path, word, now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QByteArray from = QFile::encodeName(path);
    QString target = base;
    int code = EEXIST;
    // Far more numbers than one second's keeping aside ever takes, and still an end.
    for (int n = 2; code == EEXIST && n <= 1000; ++n) {
        const Platform::Result<> moved = Platform::renameWithoutReplacing(AT_FDCWD, from.constData(), AT_FDCWD,
                                                                          QFile::encodeName(target).constData());
        if (moved)
            return target;
        code = moved.error();
        if (code == EEXIST)
            target = base + u'-' + QString::number(n);
    }
    if (error)
        *error = QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(path, target, Platform::errorText(code));
    return std::nullopt;
}

QString keptAsideName(const QString &path, const QString &word, const QString &stamp)
{
    return path + u'.' + word + u'-' + stamp;
}

namespace {
std::atomic<bool> linesToStandardError{false};
}

void printLine(const QString &line)
{
    // The line names files the user's settings point at: a control character in such a name
    // never breaks it or reaches the terminal.
    const QByteArray bytes = Platform::visibleText(line).toUtf8() + '\n';
    FILE *const to = linesToStandardError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

void setLinesToStandardError(bool toStandardError)
{
    linesToStandardError = toStandardError;
}

}
