// Times the application manager's list with many applications: the list function for every
// order and a search typed letter by letter, the list model taking each new list, and the
// screen laying out and painting its visible rows. Prints the median of RUNS runs per step.
//   bench_app_list_driver [applications]   (default 500; RUNS from the environment, default 15)

#include "Models/AppInfo.h"
#include "State/AppState.h"
#include "Views/Clean/AppList.h"
#include "Views/Clean/AppListModel.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/AppManagerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Times the application manager's list over `count` generated applications: first the plain list
// function AppList::filtered for each sort option and for a search typed one prefix at a time,
// then the real screen built on an AppState. medianMs runs each step `runs` times and keeps the
// middle time, so one slow run does not move the figure. The screen is shown and its events
// processed before the scanned list is handed over, so the fill is timed apart from building the
// window. Later steps reuse that same filled screen, each ending where it began.
QList<AppInfo> makeApps(int count)
{
    // A fixed seed gives the same names, dates and usage counts on every run; only the UUIDs
    // differ.
    QRandomGenerator random(42);
    const QStringList words{"Photo",  "Editor",   "Mail",   "Studio", "Pro",  "Notes", "Code",
                            "Music",  "Player",   "Sync",   "Cloud",  "Text", "Tool",  "Zip",
                            "Viewer", "Calendar", "Backup", "Paint",  "Chat", "Maps"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<AppInfo> apps;
    for (int i = 0; i < count; ++i) {
        const QString name = words.at(random.bounded(words.size())) + " " + words.at(random.bounded(words.size())) + " "
                             + QString::number(i);
        // One roll in ten leaves lastUsed empty, one in ten was added within 20 days, the rest 900
        // days ago.
        const int roll = random.bounded(10);
        const std::optional<QDateTime> lastUsed = roll == 0 ? std::nullopt
                                                            : std::optional(now.addDays(-random.bounded(700)));
        const std::optional<QDateTime> added = roll == 1 ? std::optional(now.addDays(-random.bounded(20)))
                                                         : std::optional(now.addDays(-900));
        apps.append(AppInfo(QUuid::createUuid(), name, "com.example.app" + QString::number(i),
                            QUrl::fromLocalFile("/Applications/" + name + ".app"), "1.0", lastUsed, random.bounded(200),
                            added, now));
    }
    return apps;
}

double medianMs(int runs, const std::function<void()> &step)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 15 runs this is index 7, the eighth of fifteen; for an even count it is the upper
    // middle. runs is at least 1, so the list is never empty.
    return times.at(times.size() / 2);
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application state reads and writes its configuration: keep it away from the real home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    // The environment is set before QApplication is made, so the offscreen platform and the
    // scratch home are the ones it sees.
    QApplication app(argc, argv);
    // A non-number gives 0 from atoi, raised to 1.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    // Unset, non-numeric or zero RUNS gives 15; a negative value becomes 1.
    const int runs = std::max(1, qEnvironmentVariableIntValue("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 15);
    const QList<AppInfo> apps = makeApps(count);

    std::printf("%d applications, median of %d runs\n", count, runs);
    for (AppList::SortOption option : AppList::allSortOptions()) {
        const double ms = medianMs(runs, [&] { AppList::filtered(apps, {std::nullopt, option, QString()}); });
        std::printf("  list function, %-17s %8.3f ms\n", qPrintable(AppList::rawValue(option) + ":"), ms);
    }
    const QString typed = "photo editor";
    const double typing = medianMs(runs, [&] {
        // Prefixes "p", "ph", … up to the full text: twelve lists.
        for (qsizetype i = 1; i <= typed.size(); ++i)
            AppList::filtered(apps, {std::nullopt, AppList::SortOption::name, typed.left(i)});
    });
    std::printf("  search typed letter by letter (%lld lists): %8.3f ms\n", static_cast<long long>(typed.size()),
                typing);

    AppState state;
    // An empty, ready list stands in for a scan, so the screen only holds what setScannedApps
    // hands it.
    state.installedApps()->setProvider([] { return QtFuture::makeReadyFuture(QList<AppInfo>()); });
    AppManagerView view(new AppManagerVM(state));
    view.resize(1100, 800);
    view.show();
    QCoreApplication::processEvents();
    // Timed once, since a second call would hand over a list the screen already holds.
    const double firstFill = medianMs(1, [&] {
        state.installedApps()->setScannedApps(apps);
        QCoreApplication::processEvents();
    });
    std::printf("  screen takes the scanned list:          %8.3f ms\n", firstFill);
    // Two different orders in turn, so each run changes the order and restores it.
    const double resort = medianMs(runs, [&] {
        view.viewModel()->setSortBy(AppList::SortOption::name);
        view.viewModel()->setSortBy(AppList::SortOption::usagePriority);
    });
    std::printf("  screen re-sorts twice:                  %8.3f ms\n", resort);
    const double searching = medianMs(runs, [&] {
        for (qsizetype i = 1; i <= typed.size(); ++i)
            view.viewModel()->setSearchText(typed.left(i));
        // Clearing the search restores the full list, so every run starts from the same screen.
        view.viewModel()->setSearchText(QString());
    });
    std::printf("  screen follows a typed search:          %8.3f ms\n", searching);
    const double paint = medianMs(runs, [&] { view.grab(); });
    std::printf("  screen paints (visible rows only):      %8.3f ms\n", paint);
    return 0;
}
