// Driver of the activity log benchmark: how the activity log screen copes with a full log (500
// entries, the store's cap) at the window's minimum size, offscreen.
//   bench_activity_log_driver [runs]
// Prints the medians and the worst of: building the screen (reading the log, grouping it by
// day, filling the list), switching the kind filter, and painting one frame while the list is
// scrolled through page by page from top to bottom. A frame budget of 16 ms is what "smooth"
// means here.
//
// Then logs that another writer let grow, each of about 50 MB: 200,000 ordinary entries, and one
// entry whose detail is 50 MB long; and 500 entries of 10,000-character details (the heaviest a
// log within the read limit can be laid out). For each: building the screen, a resize of the
// window between its minimum and a wide size (every row laid out again), and the process's peak
// memory so far. The screen must stay responsive: well under a second for each.
#include "Models/ActivityEntry.h"
#include "Services/ActivityStore.h"
#include "Views/Review/ActivityListModel.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {
struct Figures
{
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double worst() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

double since(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void print(const char *what, Figures &f)
{
    std::printf("%-28s median %7.2f ms   worst %7.2f ms   (%zu)\n", what, f.median(), f.worst(), f.ms.size());
}

long peakMegabytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Writes `count` entries to the log, each with a detail of `detailLength` characters, straight
// into the file a piece at a time as another writer would; false when it cannot be written.
bool writeLog(const QString &path, qint64 count, qint64 detailLength)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A long detail is written a piece at a time in place of a mark, so that writing it costs
    // next to no memory of this process: the peak printed is the screen's.
    const QByteArray mark = "@detail@";
    const QByteArray piece(1 << 20, 'w');
    bool ok = file.write("[\n") == 2;
    for (qint64 i = 0; ok && i < count; ++i) {
        const ActivityEntry entry(QUuid::createUuid(), now.addSecs(-60 * i), static_cast<ActivityEntry::Kind>(i % 5),
                                  QStringLiteral("Entry %1").arg(i),
                                  detailLength > 0 ? QString::fromLatin1(mark)
                                                   : QStringLiteral("Detail of entry %1, of ordinary length").arg(i),
                                  i * 1000, i);
        const QByteArray bytes = QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
        const qsizetype at = detailLength > 0 ? bytes.indexOf(mark) : bytes.size();
        ok = file.write(bytes.left(at)) == at;
        for (qint64 left = detailLength; ok && left > 0; left -= piece.size())
            ok = file.write(piece.constData(), qMin<qint64>(left, piece.size())) > 0;
        if (detailLength > 0)
            ok = ok && file.write(bytes.mid(at + mark.size())) == bytes.size() - at - mark.size();
        ok = ok && file.write(i + 1 < count ? ",\n" : "\n") > 0;
    }
    return ok && file.write("]") == 1 && file.flush();
}

// Lets the screen's load, which reads the log off the window's thread, bring its entries; false
// when it has not within a bound.
bool waitLoaded(const ActivityLogView &view)
{
    QDeadlineTimer bound(30'000);
    while (view.viewModel()->isLoading() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    return !view.viewModel()->isLoading();
}

// Builds the screen over the log in `folder` and resizes it, printing the figures.
void timeLargeLog(const char *what, const QString &folder)
{
    ActivityStore store(folder);
    const double megabytes = double(QFileInfo(store.filePath()).size()) / 1e6;
    QElapsedTimer t;
    t.start();
    ActivityLogView view(store);
    view.resize(860 - 220, 641 - 60);
    view.show();
    if (!waitLoaded(view))
        std::printf("%s: the log was not read in time\n", what);
    const double build = since(t);
    Figures resize;
    for (int i = 0; i < 6; ++i) {
        t.restart();
        view.resize(i % 2 ? 860 - 220 : 1900 - 220, 641 - 60);
        QCoreApplication::processEvents();
        view.list()->viewport()->repaint();
        resize.add(since(t));
    }
    std::printf("%s (%.0f MB): %lld rows shown\n", what, megabytes, qint64(view.listModel()->rowCount()));
    std::printf("  %-26s %7.2f ms\n", "build the screen", build);
    print("  resize and repaint", resize);
    std::printf("  %-26s %7ld MB\n", "peak memory so far", peakMegabytes());
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QTemporaryDir dir;
    QJsonArray log;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < ActivityStore::maxEntries; ++i) {
        const ActivityEntry entry(QUuid::createUuid(), now.addSecs(-1800LL * i),
                                  static_cast<ActivityEntry::Kind>(i % 5),
                                  QStringLiteral("Entry %1 with a title of some length").arg(i),
                                  QStringLiteral("Detail of entry %1, long enough to wrap onto a second line at the "
                                                 "window's narrowest, with commas, and more words after them")
                                      .arg(i),
                                  qint64(i) * 1'234'567, i);
        log.append(entry.toJson());
    }
    QFile file(dir.filePath("activity.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(log).toJson()) <= 0)
        return 1;
    file.close();
    ActivityStore store(dir.path());

    Figures build, filter, frame;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        ActivityLogView view(store);
        view.resize(860 - 220, 641 - 60); // the detail column at the window's minimum size
        view.show();
        if (!waitLoaded(view))
            return 1;
        build.add(since(t));

        t.restart();
        view.viewModel()->setFilterKind(ActivityEntry::Kind::organise);
        QCoreApplication::processEvents();
        view.viewModel()->setFilterKind(std::nullopt);
        QCoreApplication::processEvents();
        filter.add(since(t) / 2);

        QListView *list = view.list();
        QScrollBar *bar = list->verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            t.restart();
            list->viewport()->repaint();
            frame.add(since(t));
        }
    }
    std::printf("activity log, %d entries, %d runs\n", ActivityStore::maxEntries, runs);
    print("build the screen", build);
    print("switch the filter", filter);
    print("paint a scrolled frame", frame);

    struct Large
    {
        const char *what;
        qint64 count;
        qint64 detailLength;
    };
    for (const Large &large :
         {Large{"500 entries of 10,000-character details", 500, 10'000}, Large{"200,000 ordinary entries", 200'000, 0},
          Large{"one entry with a 50 MB detail", 1, 50'000'000}}) {
        QTemporaryDir folder;
        if (!writeLog(folder.filePath("activity.json"), large.count, large.detailLength))
            return 1;
        timeLargeLog(large.what, folder.path());
    }
    return 0;
}
