// Runs one backup through the windowed application's state, as the application does, for
// bench/backup-errors:
//   bench_app_backup_driver <mode> <destination> <source>...
// mode: "state"      the application's state alone, re-publishing every change of the engine;
//       "progress"   the state with the backup-progress screen shown (off screen);
//       "dashboard"  the state with the dashboard and its progress panel shown (off screen).
// The run counts as over once the state has taken the report in, as the application does when
// a run ends. Prints the seconds taken and the errors counted, and the peak resident memory in
// KiB on standard error. HOME and XDG folders must point at a scratch folder: the state loads
// and saves its configuration there.

#include "BenchSupport.h"

#include "Models/Models.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Backup/BackupProgressVM.h"
#include "Views/Backup/BackupProgressView.h"
#include "Views/Dashboard/DashboardVM.h"
#include "Views/Dashboard/DashboardView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    const QString mode = args.value(0);
    if (args.size() < 3 || (mode != u"state" && mode != u"progress" && mode != u"dashboard")) {
        out << "usage: bench_app_backup_driver state|progress|dashboard <destination> <source>...\n";
        return 2;
    }
    const BackupJob job = BenchSupport::jobFrom(args.at(1), args.mid(2));

    AppState state;
    std::unique_ptr<QWidget> view;
    if (mode == u"progress")
        view = std::make_unique<BackupProgressView>(new BackupProgressVM(state));
    else if (mode == u"dashboard")
        view = std::make_unique<DashboardView>(new DashboardVM(state));
    if (view) {
        view->resize(900, 700);
        view->show();
        // Drawn once before the clock starts: the first drawing of a symbol loads the icon
        // theme, a cost of starting the application, not of the run.
        view->grab();
        QCoreApplication::processEvents();
    }

    int exitCode = 1;
    QElapsedTimer clock;
    auto finish = [&] {
        const double seconds = clock.nsecsElapsed() / 1e9;
        const auto &report = state.engine()->lastReport();
        out << "seconds " << seconds << "; errors " << (report ? report->errors.size() : -1) << "\n";
        exitCode = report ? 0 : 1;
        app.quit();
    };
    QObject::connect(&state, &AppState::lastReportChanged, &app, finish, Qt::QueuedConnection);
    QObject::connect(
        state.engine(), &BackupEngine::isRunningChanged, &app,
        [&](bool running) {
            if (!running && !state.engine()->lastReport())
                finish();
        },
        Qt::QueuedConnection);
    clock.start();
    state.engine()->startBackup(job);
    app.exec();

    BenchSupport::reportPeakMemory();
    return exitCode;
}
