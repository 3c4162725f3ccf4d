// The storage browser's benchmark driver:
//   bench_app_storage_driver level <folder>         open the screen offscreen, walk <folder> and wait
//                                               until its first level is on screen; prints the
//                                               time from the click to the level shown and the
//                                               longest pause of the main thread meanwhile
//   bench_app_storage_driver layout <children> [runs]  lays out a treemap of <children> children of
//                                               random sizes in the treemap's field; prints the
//                                               median and the slowest run
// HOME and the XDG folders must point at a scratch folder (the script does so).
#include "Platform/Walks/ByteSum.h"
#include "State/AppState.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageBrowserView.h"
#include "Views/Storage/TreemapLayout.h"
#include "Views/Storage/TreemapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

int level(const QString &folder)
{
    AppState state;
    state.health()->setProvider([](const std::optional<QDateTime> &) { return QFuture<HealthScore>(); });
    state.installedApps()->setProvider([] { return QFuture<QList<AppInfo>>(); });
    StorageBrowserView view(new StorageBrowserVM(state));
    view.resize(1000, 800);
    view.show();
    QCoreApplication::processEvents();

    // The main thread's longest pause while the level is measured: a timer that should fire
    // every 10 ms notes how late it comes.
    QElapsedTimer sinceTick;
    qint64 longestPause = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestPause = std::max(longestPause, sinceTick.restart()); });

    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QObject::connect(view.viewModel(), &StorageBrowserVM::isScanningChanged, [&] {
        if (view.viewModel()->isScanning())
            return;
        view.repaint(); // the level drawn, not only measured
        shownAfter = clock.elapsed();
        tick.stop();
        QCoreApplication::quit();
    });
    clock.start();
    sinceTick.start();
    tick.start();
    view.viewModel()->navigate(QUrl::fromLocalFile(folder));
    QApplication::exec();
    std::printf("level_shown_ms %lld\nchildren %lld\nlongest_main_thread_pause_ms %lld\n", (long long)shownAfter,
                (long long)view.viewModel()->currentNodes().size(), (long long)longestPause);
    return shownAfter >= 0 ? 0 : 1;
}

int layout(qsizetype count, int runs)
{
    QRandomGenerator rng(20261215);
    QList<FolderSizeNode> nodes;
    nodes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Sizes over six orders of magnitude, as in a real folder.
        const qint64 size = qint64(rng.bounded(1, 1000)) * (qint64(1) << (rng.bounded(6) * 4));
        nodes.append(FolderSizeNode(QStringLiteral("item%1").arg(i),
                                    QUrl::fromLocalFile(QStringLiteral("/x/%1").arg(i)), size, i % 3 == 0));
    }
    const qint64 total = ByteSum::ofSizes(nodes, &FolderSizeNode::totalBytes);
    // Processor time of this thread, as well as the wall clock: on a busy machine the wall clock
    // also counts the time the thread waited for a processor.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    QList<double> times;
    QList<double> cpuTimes;
    qsizetype tiles = 0;
    for (const QSizeF field : {QSizeF(800, TreemapView::kHeight), QSizeF(1400, TreemapView::kHeight)}) {
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = cpuMs();
            tiles = TreemapLayout::layout(nodes, total, field).size();
            cpuTimes.append(cpuMs() - cpu0);
            times.append(t.nsecsElapsed() / 1e6);
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("children %lld\ntiles %lld\nlayout_median_ms %.2f\nlayout_slowest_ms %.2f\nlayout_median_cpu_ms %.2f\n",
                (long long)count, (long long)tiles, times.at(times.size() / 2), times.last(),
                cpuTimes.at(cpuTimes.size() / 2));
    // Equal sizes are the hardest case: every child gets a tile of about the same size.
    QList<FolderSizeNode> equal = nodes;
    for (FolderSizeNode &n : equal)
        n.totalBytes = 1000;
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    tiles = TreemapLayout::layout(equal, ByteSum::ofSizes(equal, &FolderSizeNode::totalBytes),
                                  QSizeF(1400, TreemapView::kHeight))
                .size();
    std::printf("equal_sizes_tiles %lld\nequal_sizes_layout_ms %.2f\nequal_sizes_layout_cpu_ms %.2f\n",
                (long long)tiles, t.nsecsElapsed() / 1e6, cpuMs() - cpu0);
    return 0;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("level"))
        return level(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("layout"))
        return layout(args.at(2).toLongLong(), args.size() >= 4 ? args.at(3).toInt() : 11);
    std::fprintf(stderr, "usage: %s level <folder> | layout <children> [runs]\n", argv[0]);
    return 2;
}
