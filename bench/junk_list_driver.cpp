// Driver of the junk list benchmark (bench/junk_list): shows the junk cleaner with one category
// of <items> items (made up; nothing on disk is touched) and times what a user does with it:
//   bench_junk_list_driver <items> <runs>
// Prints one line per step, "<step> <median ms> (<runs>)", then the peak resident memory.
#include "Platform/Theme.h"
#include "SorvaneApp.h"
#include "State/AppState.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"
#include "Views/Clean/JunkItemPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

// Builds two made-up categories, with nothing created on disk. userCaches holds `count` items
// under root/Caches, item i sized i*4096+1 bytes (item 0 is 1 byte, item 2 is 8193). userLogs
// holds one 10-byte log, so there is a second category to switch to.
QList<JunkCategory> found(int count, const QString &root)
{
    QList<JunkItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(
            JunkItem(QUrl::fromLocalFile(root + QStringLiteral("/Caches/item-%1.cache").arg(i)), qint64(i) * 4096 + 1));
    return {JunkCategory(QStringLiteral("userCaches"), QStringLiteral("User Caches"),
                         QStringLiteral("arrow.clockwise.circle.fill"), items),
            JunkCategory(QStringLiteral("userLogs"), QStringLiteral("Log Files"), QStringLiteral("doc.text.fill"),
                         {JunkItem(QUrl::fromLocalFile(root + QStringLiteral("/Logs/a.log")), 10)})};
}

// Runs `step` (after `prepare`, untimed) `runs` times, each followed by the repaint it causes.
void time(const char *name, int runs, QWidget *view, const std::function<void()> &prepare,
          const std::function<void()> &step)
{
    QList<qint64> samples;
    for (int i = 0; i < runs; ++i) {
        prepare();
        // Letting events run after `prepare` keeps the work it queued, and the repaint it causes,
        // out of the timed part.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        step();
        // Forces the paint now, so its cost lands in the sample; the events that follow flush
        // anything the step queued.
        view->repaint();
        QCoreApplication::processEvents();
        samples.append(t.elapsed());
    }
    std::sort(samples.begin(), samples.end());
    QStringList all;
    for (qint64 s : samples)
        all << QString::number(s);
    // The samples are sorted first, so index size/2 is the median: index 2 for 5 runs, the upper
    // middle for an even count.
    std::printf("  %-36s %6lld ms   (runs: %s)\n", name, static_cast<long long>(samples.at(samples.size() / 2)),
                qPrintable(all.join(u' ')));
}

}

int main(int argc, char **argv)
{
    // Set before QApplication is built, so no display is needed. HOME and the XDG folders point
    // into the temporary folder so the application's state and settings stay out of the real home.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QApplication qtApp(argc, argv);
    // Defaults: 20000 items and 5 runs.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    SorvaneApp app;
    JunkCleanerView view(new JunkCleanerVM(app.state()));
    JunkCleanerVM *vm = view.viewModel();
    const QList<JunkCategory> junk = found(count, home.path());
    // The provider hands back a ready future with a copy of the prepared list, so each scan
    // finishes without walking the disk.
    vm->setProvider([junk] { return QtFuture::makeReadyFuture(QList<JunkCategory>(junk)); });
    view.resize(1100, 800);
    view.show();
    // Spins the event loop, sleeping until events come, for as long as the view model reports a
    // scan.
    const auto scanned = [&] {
        while (vm->isScanning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // Timing starts only once the view model reports no scan, so the item list is read after any
    // scan in progress has ended.
    scanned();
    QListView *list = view.itemPanel()->itemList();
    std::printf("%d items in one category\n", count);

    time(
        "scan result listed", runs, &view, [] {},
        [&] {
            vm->scan();
            scanned();
        });
    time(
        "Select All (bar)", runs, &view, [&] { vm->deselectAll(); }, [&] { vm->selectAll(); });
    time(
        "Deselect All (bar)", runs, &view, [&] { vm->selectAll(); }, [&] { vm->deselectAll(); });
    // The middle item, index 10000 for the default 20000.
    time(
        "tick one item", runs, &view, [&] { vm->deselectAll(); },
        [&] { vm->setSelected(junk.first().items.at(count / 2).id, true); });
    time(
        "category indicator toggle", runs, &view, [] {}, [&] { vm->toggleAll(vm->categories().first()); });
    time(
        "show other category and back", runs, &view, [] {},
        [&] {
            vm->setSelectedCategoryID(QStringLiteral("userLogs"));
            // Repainting in between makes the other category actually drawn before switching back.
            view.repaint();
            vm->setSelectedCategoryID(QStringLiteral("userCaches"));
        });
    time(
        "scroll top to bottom, 40 pages", runs, &view, [&] { list->scrollToTop(); },
        [&] {
            QScrollBar *bar = list->verticalScrollBar();
            for (int page = 1; page <= 40; ++page) {
                // Integer steps of the range, so page 40 lands exactly on the maximum.
                bar->setValue(bar->maximum() * page / 40);
                list->viewport()->repaint();
            }
        });

    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak resident memory: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
