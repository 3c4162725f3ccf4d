#include "Services/StoreFiles.h"

#include "Platform/FileCopy.h"
#include "Platform/StatTimes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace StoreFiles {

bool makeFolder(const QString &folder, QString *error)
{
    QString reason;
    if (!Platform::makePath(folder, &reason)) {
        if (error)
            *error = QStringLiteral("Cannot create \"%1\": %2").arg(folder, reason);
        return false;
    }
    return true;
}

FileStamp stampOf(const struct stat &status)
{
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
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

ReadResult openForReading(QFile &file, std::optional<FileStamp> *stamp)
{
    const QFileInfo info(file.fileName());
    if (!info.exists() && !info.isSymLink())
        return ReadResult::missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::unreadable;
    if (stamp) {
        struct stat status;
        if (::fstat(file.handle(), &status) == 0)
            *stamp = stampOf(status);
        else
            stamp->reset();
    }
    return ReadResult::read;
}

ReadResult readFile(const QString &path, QByteArray *bytes, std::optional<FileStamp> *stamp)
{
    QFile file(path);
    if (const ReadResult opened = openForReading(file, stamp); opened != ReadResult::read)
        return opened;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::unreadable;
    return ReadResult::read;
}

QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, kDigestAlgorithm);
}

std::optional<QByteArray> digestOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(kDigestAlgorithm);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return hash.result();
}

std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error, const QString &word)
{
    const QString base = path + u'.' + word + u'-' + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + u'-' + QString::number(n);
    if (!QFile::rename(path, target)) {
        if (error)
            *error = QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(path, target);
        return std::nullopt;
    }
    return target;
}

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}
