#include "Services/StoreFiles.h"

#include "Platform/FileCopy.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

namespace {

FileStamp stampFrom(const struct stat &status)
{
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    constexpr qint64 kTimeStepNs = 2'000'000'000;
    stamp.racy = nowNs - std::max(stamp.modifiedNs, stamp.changedNs) < kTimeStepNs;
    return stamp;
}

}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return stampFrom(status);
}

ReadResult readFile(const QString &path, QByteArray *bytes, std::optional<FileStamp> *stamp)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ReadResult::missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::unreadable;
    if (stamp) {
        struct stat status;
        if (::fstat(file.handle(), &status) == 0)
            *stamp = stampFrom(status);
        else
            stamp->reset();
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadResult::unreadable;
    return ReadResult::read;
}

bool holds(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    char piece[64 * 1024];
    qint64 at = 0;
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0)
            return false;
        if (got == 0)
            return at == bytes.size();
        if (at + got > bytes.size() || std::memcmp(piece, bytes.constData() + at, size_t(got)) != 0)
            return false;
        at += got;
    }
}

std::optional<QString> keepAside(const QString &path, const QDateTime &now, QString *error)
{
    const QString base = path + QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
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
