// Driver of the upkeep walk benchmark (bench/walk). Modes:
//   bench_walk_driver generate <folder> <entries>   make a tree of about <entries> entries
//   bench_walk_driver size <folder>                 deep size, printed as "<bytes>"
//   bench_walk_driver largest <folder> <limit>      the largest files, "<size> <path>" per line
//   bench_walk_driver level <folder>                one storage-browser level, "<size> <name>" per entry
// Every mode prints its peak resident memory in KiB on standard error.
#include "BenchSupport.h"

#include "Platform/Walks/DeepSizeWalk.h"
#include "Services/FolderSizeService.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>

#include <unistd.h>

namespace {

// A tree shaped like a home folder: a few levels of folders with files of mixed sizes (made
// sparse, so the tree is cheap to make but still claims realistic logical sizes), a sprinkling
// of hidden files, bundles and symbolic links that the walk must pass over.
int generate(const QString &root, qint64 entries)
{
    QRandomGenerator rng(20261214);
    qint64 made = 0;
    int folderNo = 0;
    QDir().mkpath(root);
    QStringList folders{root};
    while (made < entries) {
        const QString parent = folders.at(rng.bounded(folders.size()));
        const QString folder = parent + QStringLiteral("/dir%1").arg(folderNo++);
        if (!QDir().mkpath(folder))
            return 1;
        folders << folder;
        ++made;
        const int files = 5 + rng.bounded(15);
        for (int i = 0; i < files && made < entries; ++i, ++made) {
            QString name = QStringLiteral("file%1.dat").arg(i);
            if (i == 0 && rng.bounded(10) == 0)
                name = QStringLiteral(".hidden%1").arg(i);
            // Mostly small files, a few large ones: sizes spread over six orders of magnitude.
            const qint64 size = qint64(rng.bounded(1000)) * (qint64(1) << (rng.bounded(6) * 4));
            if (!BenchSupport::makeSparseFile(folder + u'/' + name, size))
                return 1;
        }
        if (folderNo % 50 == 0) {
            QDir().mkpath(folder + QStringLiteral("/Tool.app/Contents"));
            ::symlink("/usr", QFile::encodeName(folder + QStringLiteral("/link-to-usr")).constData());
            made += 3;
        }
    }
    std::printf("%lld\n", static_cast<long long>(made));
    return 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s generate|size|largest|level <folder> [entries|limit]\n", argv[0]);
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = args.at(2);
    int rc = 0;
    if (mode == u"generate" && args.size() == 4) {
        rc = generate(folder, args.at(3).toLongLong());
    } else if (mode == u"size") {
        std::printf("%lld\n", static_cast<long long>(Platform::DeepSizeWalk::totalSize(folder)));
    } else if (mode == u"largest" && args.size() == 4) {
        const auto found = Platform::DeepSizeWalk::largestFiles(folder, args.at(3).toLongLong());
        for (const auto &f : found)
            std::printf("%lld %s\n", static_cast<long long>(f.size), QFile::encodeName(f.path).constData());
    } else if (mode == u"level") {
        for (const FolderSizeNode &node : FolderSizeService::scanLevel(folder))
            std::printf("%lld %s\n", static_cast<long long>(node.totalBytes), QFile::encodeName(node.name).constData());
    } else {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    BenchSupport::reportPeakMemory();
    return rc;
}
