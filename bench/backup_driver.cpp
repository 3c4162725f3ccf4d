// Runs one backup through the engine, as a front end would, for bench/backup:
//   bench_backup_driver <destination> <source>...
// Prints the counts and the seconds from the start to the end of the run when it is over; exits 1
// when it produced no report.

#include "BenchSupport.h"

#include "Models/Models.h"
#include "Services/BackupEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    if (args.size() < 2) {
        out << "usage: bench_backup_driver <destination> <source>...\n";
        return 2;
    }
    const BackupJob job = BenchSupport::jobFrom(args.first(), args.mid(1));

    BackupEngine engine;
    int exitCode = 1;
    QElapsedTimer clock;
    QObject::connect(&engine, &BackupEngine::isRunningChanged, &app, [&](bool running) {
        if (running)
            return;
        if (const auto &report = engine.lastReport()) {
            out << "copied " << report->filesCopied << " files, " << report->bytesCopied << " bytes; skipped "
                << report->filesSkipped << "; errors " << report->errors.size() << "\n";
            out << "seconds " << clock.nsecsElapsed() / 1e9 << "\n";
            for (const QString &e : report->errors.mid(0, 5))
                out << "  " << e << "\n";
            exitCode = 0;
        } else {
            out << "failed: " << engine.lastError().value_or(QString()) << "\n";
        }
        app.quit();
    });
    clock.start();
    engine.startBackup(job);
    app.exec();
    return exitCode;
}
