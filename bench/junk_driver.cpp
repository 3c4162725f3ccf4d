// Driver of the junk benchmark (bench/junk). Modes:
//   bench_junk_driver caches <home> <items> <entries>   fill <home>/Library/Caches with <items>
//                                                      folders holding about <entries> entries
//                                                      in all (one deep tree when <items> is 1)
//   bench_junk_driver listed <home> <items>             put <items> small files straight into
//                                                      the Caches, Logs and device-backup folders
//   bench_junk_driver scan <home>                       the junk scan of <home>: per category
//                                                      "<id> <items> <bytes>"
// Every mode prints its peak resident memory in KiB on standard error. The scan takes the
// Trash from XDG_DATA_HOME, which the benchmark points into the scratch home.
#include "BenchSupport.h"

#include "Services/JunkScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>

namespace {

// Cache folders as applications leave them: each item a folder of files, every eighth entry a
// subfolder, the subfolders of one item forming a tree of eight branches (so one item that holds
// everything is a deep tree without overlong paths), sizes spread over several orders of
// magnitude.
int makeCaches(const QString &home, qint64 items, qint64 entries)
{
    QRandomGenerator rng(20261215);
    const QString caches = home + QStringLiteral("/Library/Caches");
    if (!QDir().mkpath(caches))
        return 1;
    const qint64 perItem = std::max<qint64>(1, entries / items - 1);
    for (qint64 i = 0; i < items; ++i) {
        QStringList folders{caches + QStringLiteral("/com.example.app%1").arg(i)};
        if (!QDir().mkpath(folders.first()))
            return 1;
        for (qint64 e = 0; e < perItem; ++e) {
            if (e > 0 && e % 8 == 0) {
                const QString parent = folders.at((folders.size() - 1) / 8);
                folders << parent + QStringLiteral("/sub%1").arg(e);
                if (!QDir().mkpath(folders.last()))
                    return 1;
                continue;
            }
            const qint64 size = 1 + qint64(rng.bounded(1000)) * (qint64(1) << (rng.bounded(5) * 4));
            if (!BenchSupport::makeSparseFile(folders.last() + QStringLiteral("/blob%1.cache").arg(e), size))
                return 1;
        }
    }
    return 0;
}

int makeListed(const QString &home, qint64 items)
{
    const QStringList folders = {QStringLiteral("/Library/Caches"), QStringLiteral("/Library/Logs"),
                                 QStringLiteral("/Library/Application Support/MobileSync/Backup")};
    for (const QString &f : folders) {
        if (!QDir().mkpath(home + f))
            return 1;
    }
    for (qint64 i = 0; i < items; ++i) {
        const QString &folder = folders.at(i % folders.size());
        const QString path = home + folder + QStringLiteral("/com.example.item%1.log").arg(i);
        if (!BenchSupport::makeSparseFile(path, 1 + (i * 37) % 4096))
            return 1;
    }
    return 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const QString home = args.value(2);
    int rc = 0;
    if (mode == u"caches" && args.size() == 5) {
        rc = makeCaches(home, args.at(3).toLongLong(), args.at(4).toLongLong());
    } else if (mode == u"listed" && args.size() == 4) {
        rc = makeListed(home, args.at(3).toLongLong());
    } else if (mode == u"scan" && args.size() == 3) {
        for (const JunkCategory &c : JunkScanner::scanSync(home))
            std::printf("%s %lld %lld\n", qPrintable(c.id), static_cast<long long>(c.items.size()),
                        static_cast<long long>(c.totalBytes()));
    } else {
        std::fprintf(stderr, "usage: %s caches <home> <items> <entries> | listed <home> <items> | scan <home>\n",
                     argv[0]);
        return 2;
    }
    BenchSupport::reportPeakMemory();
    return rc;
}
