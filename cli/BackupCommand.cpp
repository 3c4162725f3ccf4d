#include "SorvaneCLI.h"

#include "BackupProgressLine.h"
#include "CliIO.h"
#include "CliText.h"

#include "InterruptWatch.h"

#include "Models/ActivityEntry.h"
#include "Models/BackupOutcome.h"
#include "Models/Models.h"
#include "Platform/System/Clock.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/BackupPlace.h"
#include "Services/PreflightService.h"

#include <QEventLoop>

#include <optional>

namespace {

using Kind = BackupOutcome::Kind;

// Before the run: a destination, folders to protect and a preflight that lets the run start
// (asking first when it warns, unless `autoYes`). The exit status when the run must not start;
// nothing, with the folders in *sources, when it may.
std::optional<int> checkBeforeTheRun(const BackupConfigStore::Settings &settings, bool autoYes,
                                     QList<BackupSource> *sources)
{
    const AppConfiguration &config = settings.configuration;
    if (!config.selectedDestination) {
        CliIO::print(QStringLiteral("Error: Destination not configured. ") + CliText::notConfiguredHint());
        return SorvaneCLI::NotConfigured;
    }
    *sources = SorvaneCLI::protectedSources(config);
    if (sources->isEmpty()) {
        CliIO::print(QStringLiteral("Error: No protected folders selected. ") + CliText::notConfiguredHint());
        return SorvaneCLI::NotConfigured;
    }

    CliIO::print(QStringLiteral("Running preflight checks..."));
    CliIO::flush();
    const PreflightResult preflight = PreflightService::run(*sources, config.selectedDestination, settings.lastDrive);
    if (!preflight.errors.isEmpty()) {
        CliIO::print(QStringLiteral("\n[!] Preflight failed with fatal errors:"));
        for (const QString &error : preflight.errors)
            CliIO::print(QStringLiteral("  - ") + CliText::safe(error));
        CliIO::print(QStringLiteral("Backup aborted."));
        return SorvaneCLI::PreflightErrors;
    }
    if (preflight.warnings.isEmpty()) {
        CliIO::print(QStringLiteral("Preflight passed. Starting backup..."));
        return std::nullopt;
    }
    CliIO::print(QStringLiteral("\n[!] Preflight warnings:"));
    for (const QString &warning : preflight.warnings)
        CliIO::print(QStringLiteral("  - ") + CliText::safe(warning));
    if (autoYes) {
        CliIO::print(QStringLiteral("Continuing with backup (--yes provided)..."));
    } else if (!CliIO::confirm(QStringLiteral("\nContinue with backup? [y/N] "))) {
        CliIO::print(QStringLiteral("Backup aborted."));
        return SorvaneCLI::Declined;
    }
    return std::nullopt;
}

// The run: the engine works through `job` while the progress line is redrawn, until the run has
// ended. Ctrl-C, a kill or a closed terminal (caught by `interrupt`) stops it the way the
// window's Cancel does: at the next file, with its manifest, its report and its record all
// still written.
void runWithProgress(BackupEngine &engine, const BackupJob &job, InterruptWatch &interrupt)
{
    ProgressLinePrinter printer;
    QEventLoop waitLoop;
    QObject::connect(&engine, &BackupEngine::progressChanged, &waitLoop, [&] { printer.update(engine.progress()); });
    QObject::connect(&engine, &BackupEngine::isRunningChanged, &waitLoop, [&](bool running) {
        if (!running)
            waitLoop.quit();
    });
    QObject::connect(&interrupt, &InterruptWatch::interrupted, &waitLoop, [&] { engine.cancel(); });

    engine.startBackup(job);
    printer.update(engine.progress());
    // The run's changes, its end included, reach the engine on this thread and only while the
    // event loop turns: nothing can have ended it before the wait begins.
    if (engine.isRunning())
        waitLoop.exec();
    printer.finish(engine.progress());
    CliIO::print(QStringLiteral("\n\nFinishing..."));
}

// Adds the run's entry to the activity log both programs share; false, with why, when it
// could not be written.
bool logRun(const QString &title, const QString &detail, qint64 bytes, qint64 files, QString *error)
{
    return ActivityStore::shared().append(ActivityEntry(QUuid::createUuid(), Platform::Clock::now(),
                                                        ActivityEntry::Kind::backup, title, detail, bytes, files),
                                          error);
}

// A run that ended without a report: the drive was gone, or its folders could not be made; or
// a signal stopped it before it began, which is a cancel like one during the copy. It is told by
// its reason, and kept in the activity log, as the window keeps it.
int tellRunWithoutReport(const BackupEngine &engine)
{
    const QString reason = BackupOutcome::reasonWithoutReport(engine.lastError());
    const Kind outcome = engine.isCancelled() ? Kind::cancelled : Kind::failed;
    CliIO::print((outcome == Kind::cancelled ? QStringLiteral("Backup cancelled: ") : QStringLiteral("Backup failed: "))
                 + CliText::safe(reason));
    QString logError;
    if (!logRun(BackupOutcome::activityTitle(outcome), reason, 0, 0, &logError))
        CliIO::print(CliText::safe(ActivityStore::failureNote(logError)));
    return SorvaneCLI::BackupWithoutReport;
}

struct Told
{
    int status;
    bool completed; // the run counts as a backup
};

// Keeps the run's report in the configuration (and a run that did not back up in the activity
// log too, as the window keeps it), then says how the run ended.
Told recordAndTell(const BackupReport &report, const BackupConfigStore::Settings &settings)
{
    const Kind outcome = BackupOutcome::of(report);
    const bool completed = BackupOutcome::countsAsBackup(outcome);
    const int status = outcome == Kind::failed ? SorvaneCLI::BackupFailed : SorvaneCLI::Success;

    // Made to the configuration as stored now rather than the copy from the start: a
    // destination or folder changed in the windowed application while the run went on must
    // survive; only the report and its time are ours.
    const bool recorded = BackupConfigStore::shared().recordRun(report, settings);
    QString logError;
    const bool logged = completed
                        || logRun(BackupOutcome::activityTitle(outcome), BackupOutcome::activityDetail(report),
                                  report.bytesCopied, report.filesCopied, &logError);
    if (!recorded) {
        // The store has said why. Where the run's report files are is said only when they were
        // written.
        const QString ended = outcome == Kind::cancelled ? QStringLiteral("cancelled")
                              : outcome == Kind::failed  ? QStringLiteral("failed")
                                                         : QStringLiteral("completed");
        CliIO::print(QStringLiteral("Backup %1, but it could not be recorded: 'sorvane status' and "
                                    "'sorvane report' will not show it. ")
                         .arg(ended)
                     + (CliText::reportFilesPlace(report).isEmpty()
                            ? QStringLiteral("Its report files could not be written either.")
                            : QStringLiteral("Its reports are in %1.").arg(CliText::reportFilesPlace(report))));
        if (outcome == Kind::failed)
            CliIO::print(CliText::safe(BackupOutcome::failureReason(report)));
        return {outcome == Kind::failed ? status : int(SorvaneCLI::SaveFailed), completed};
    }

    // The run's own manifest and report files are named in full: they are what a restore needs,
    // and the report command shows only the first few problems.
    switch (outcome) {
    case Kind::cancelled:
        CliIO::print(
            QStringLiteral("Backup cancelled. %1 files were copied before it stopped.").arg(report.filesCopied));
        break;
    case Kind::failed:
        CliIO::print(QStringLiteral("Backup failed: ") + CliText::safe(BackupOutcome::failureReason(report)));
        break;
    case Kind::completedWithWarnings:
    case Kind::completed:
        CliIO::print(QStringLiteral("Backup completed successfully."));
        break;
    }
    for (const QString &failure : BackupOutcome::recordFailures(report))
        CliIO::print(QStringLiteral("Warning: ") + CliText::safe(failure));
    for (const QString &note : BackupOutcome::notes(report))
        CliIO::print(QStringLiteral("Note: ") + CliText::safe(note));
    if (const qsizetype warnings = BackupOutcome::warningCount(report))
        CliIO::print(QStringLiteral("Note: There were %1 warnings. Run 'sorvane report' to view.").arg(warnings));
    if (!logged)
        CliIO::print(CliText::safe(ActivityStore::failureNote(logError)));
    return {status, completed};
}

// The words are out before the watch ends: a signal caught up to then is handed back in the
// status (main() ends the tool by it), and one that comes later acts as usual, with nothing left
// unsaid or unrecorded. A signal that came once nothing was left to copy stopped nothing: the
// run is told and kept as completed, and the signal as what ends the tool (Ctrl-C in the menu
// ends nothing: the menu goes on).
int ending(InterruptWatch &interrupt, bool fromMenu, int status, bool completed)
{
    return interrupt.endRun(status, completed, QStringLiteral("the backup"), fromMenu);
}

}

int SorvaneCLI::runBackup(const CommandLine &line)
{
    // Without the last report: the run's own replaces it, and its error texts, maybe many,
    // need neither be decoded nor held while the run collects its own.
    const BackupConfigStore::Settings settings = BackupConfigStore::shared().loadSettings();
    const AppConfiguration &config = settings.configuration;
    QList<BackupSource> sources;
    if (const std::optional<int> refused = checkBeforeTheRun(settings, line.autoYes, &sources))
        return *refused;

    BackupEngine engine;
    InterruptWatch interrupt;
    // The run looks at the drive again before its first write: it may have gone while the
    // question waited.
    BackupJob job(sources, *config.selectedDestination, Platform::Clock::now());
    job.lastDrive = settings.lastDrive;
    runWithProgress(engine, job, interrupt);

    const std::optional<BackupReport> report = engine.lastReport();
    if (!report)
        return ending(interrupt, line.fromMenu, tellRunWithoutReport(engine), false);
    const Told told = recordAndTell(*report, settings);
    return ending(interrupt, line.fromMenu, told.status, told.completed);
}
