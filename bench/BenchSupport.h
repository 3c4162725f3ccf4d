#pragma once

// Small helpers shared by the benchmark drivers.

#include "Models/Models.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace BenchSupport {

// A file of `size` bytes made sparse: a generated tree is cheap to make but still claims
// realistic logical sizes.
inline bool makeSparseFile(const QString &path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

// A job backing the folders `sources` up into `destination`, paths as given on the command line.
inline BackupJob jobFrom(const QString &destination, const QStringList &sources)
{
    QList<BackupSource> enabled;
    for (const QString &path : sources)
        enabled << BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), true);
    return BackupJob(enabled,
                     BackupDestination(QUuid::createUuid(),
                                       QUrl::fromLocalFile(QFileInfo(destination).absoluteFilePath())),
                     QDateTime::currentDateTimeUtc());
}

// The process's peak resident memory as "maxrss_kib <n>" on standard error, for the scripts.
inline void reportPeakMemory()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::fprintf(stderr, "maxrss_kib %ld\n", usage.ru_maxrss);
}

}
