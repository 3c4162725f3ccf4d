// Driver of the activity log benchmark: how the activity log screen copes with a full log (500
// entries, the store's cap) at the window's minimum size, offscreen.
//   bench_activity_log_driver [runs]
// Prints the medians and the worst of: building the screen (reading the log, grouping it by
// day, filling the list), switching the kind filter, and painting one frame while the list is
// scrolled through page by page from top to bottom. A frame budget of 16 ms is what "smooth"
// means here.
#include "Models/ActivityEntry.h"
#include "Services/ActivityStore.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityLogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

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
        const ActivityEntry entry(QUuid::createUuid(), now.addSecs(-1800LL * i), static_cast<ActivityEntry::Kind>(i % 5),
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
        QCoreApplication::processEvents();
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
    return 0;
}
