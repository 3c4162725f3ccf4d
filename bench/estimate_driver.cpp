// Driver of the estimate benchmark (bench/estimate). Modes:
//   bench_estimate_driver decorate <folder>      add what the backup's skip rule leaves out (skipped
//                                                folders, bundles, skipped extensions, hidden
//                                                folders) and links to files throughout a tree
//   bench_estimate_driver time <folder> <runs>   time the preflight's estimate and the run's own
//                                                count, each on one thread and in parallel, and
//                                                the upkeep tools' deep-size walk, in this process
// `time` runs every walk once to warm the caches, then <runs> times, and prints the medians of
// the elapsed and the processor time (all threads), the counts, and the ratios to the deep-size
// walk; it fails when a parallel walk does not count exactly what the walk on one thread counts.
#include "Models/Models.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Services/FileScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(path.section(u'/', 0, -2)) && file.open(QIODevice::WriteOnly)
           && file.write(bytes) == bytes.size();
}

// Every 25th folder gets one of each: a small share of the tree, as in a real home folder.
int decorate(const QString &root)
{
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    folders.sort();
    int made = 0;
    for (qsizetype i = 0; i < folders.size(); i += 25) {
        const QString f = folders.at(i);
        bool ok = writeFile(f + "/node_modules/pkg/index.js", "module.exports = 1;\n")
                  && writeFile(f + "/node_modules/pkg/lib/a.js", QByteArray(300, 'a'))
                  && writeFile(f + "/build/out.bin", QByteArray(4000, 'b'))
                  && writeFile(f + "/main.o", QByteArray(800, 'o'))
                  && writeFile(f + "/Kit.framework/Versions/A/Kit", QByteArray(1200, 'k'))
                  && writeFile(f + "/.git/HEAD", "ref: refs/heads/main\n") && writeFile(f + "/notes.TMP", "scratch")
                  && writeFile(f + "/kept.txt", "kept");
        ok = ok && QFile::link("kept.txt", f + "/link-to-file");
        if (!ok) {
            std::fprintf(stderr, "cannot decorate %s\n", qPrintable(f));
            return 1;
        }
        made += 11;
    }
    std::printf("%d\n", made);
    return 0;
}

using Walk = FileScanner::Walk;

struct Timed
{
    const char *name;
    std::function<FileScanner::ScanResult()> walk;
    FileScanner::ScanResult result = {};
    qint64 wallMs = 0; // medians
    qint64 cpuMs = 0;  // all threads together
};

qint64 median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

qint64 cpuMsSoFar()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool sameCounts(const FileScanner::ScanResult &a, const FileScanner::ScanResult &b)
{
    return a.fileCount == b.fileCount && a.totalBytes == b.totalBytes && a.passedOverCount == b.passedOverCount;
}

int time(const QString &root, int runs)
{
    const QList<BackupSource> sources{BackupSource(QUuid::createUuid(), QUrl::fromLocalFile(root), true)};
    std::vector<Timed> walks{
        {"estimate, one thread (before)", [&] { return FileScanner::scan(sources, Walk::Sequential); }},
        {"estimate, parallel (after)", [&] { return FileScanner::scan(sources, Walk::Parallel); }},
        {"run's count, one thread (before)",
         [&] { return FileScanner::countItems(sources, std::nullopt, Walk::Sequential); }},
        {"run's count, parallel (after)",
         [&] { return FileScanner::countItems(sources, std::nullopt, Walk::Parallel); }},
        {"deep-size walk",
         [&] {
             FileScanner::ScanResult r;
             r.totalBytes = Platform::DeepSizeWalk::totalSize(root);
             return r;
         }},
    };
    enum { EstimateBefore, EstimateAfter, CountBefore, CountAfter, DeepSize };
    for (Timed &t : walks) {
        t.result = t.walk();
        std::vector<qint64> wall;
        std::vector<qint64> cpu;
        for (int i = 0; i < runs; ++i) {
            const qint64 cpuBefore = cpuMsSoFar();
            QElapsedTimer timer;
            timer.start();
            t.walk();
            wall.push_back(timer.elapsed());
            cpu.push_back(cpuMsSoFar() - cpuBefore);
        }
        t.wallMs = median(wall);
        t.cpuMs = median(cpu);
        std::printf("  %-34s %6lld ms (cpu %6lld ms)   files %lld, bytes %lld, passed over %lld\n", t.name,
                    static_cast<long long>(t.wallMs), static_cast<long long>(t.cpuMs),
                    static_cast<long long>(t.result.fileCount), static_cast<long long>(t.result.totalBytes),
                    static_cast<long long>(t.result.passedOverCount));
        std::fflush(stdout);
    }
    const auto ratio = [&](int a, int b) {
        return walks[size_t(b)].wallMs > 0 ? double(walks[size_t(a)].wallMs) / double(walks[size_t(b)].wallMs) : 0.0;
    };
    std::printf("estimate/deep-size walk: before %.2f, after %.2f (goal <= 2); run's count/deep-size walk: before "
                "%.2f, after %.2f\n",
                ratio(EstimateBefore, DeepSize), ratio(EstimateAfter, DeepSize), ratio(CountBefore, DeepSize),
                ratio(CountAfter, DeepSize));
    if (!sameCounts(walks[EstimateBefore].result, walks[EstimateAfter].result)
        || !sameCounts(walks[CountBefore].result, walks[CountAfter].result)) {
        std::printf("MISMATCH: the parallel walk did not count what the walk on one thread counts\n");
        return 1;
    }
    return 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == u"decorate")
        return decorate(args.at(2));
    if (args.size() >= 4 && args.at(1) == u"time")
        return time(args.at(2), std::max(1, args.at(3).toInt()));
    std::fprintf(stderr, "usage: %s decorate <folder> | time <folder> <runs>\n", argv[0]);
    return 2;
}
