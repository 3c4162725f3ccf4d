#include "SorvaneCLI.h"

#include "BackupProgressLine.h"
#include "CliIO.h"
#include "CliText.h"

#include "InterruptWatch.h"

#include "Models/ActivityEntry.h"
#include "Models/BackupOutcome.h"
#include "Models/Models.h"
#include "Platform/Clock.h"
#include "Services/ActivityStore.h"
#include "Services/BackupConfigStore.h"
#include "Services/BackupEngine.h"
#include "Services/PreflightService.h"

#include <QEventLoop>
#include <QTimer>

int SorvaneCLI::runBackup(bool autoYes, bool fromMenu)
{
    // Without the last report: the run's own replaces it, and its error texts, maybe many,
    // need neither be decoded nor held while the run collects its own.
    const BackupConfigStore::Settings settings = BackupConfigStore::shared().loadSettings();
    const AppConfiguration &config = settings.configuration;
    if (!config.selectedDestination) {
        CliIO::print(QStringLiteral("Error: Destination not configured. ") + CliText::notConfiguredHint());
        return NotConfigured;
    }
    const QList<BackupSource> sources = protectedSources(config);
    if (sources.isEmpty()) {
        CliIO::print(QStringLiteral("Error: No protected folders selected. ") + CliText::notConfiguredHint());
        return NotConfigured;
    }

    CliIO::print(QStringLiteral("Running preflight checks..."));
    CliIO::flush();
    const PreflightResult preflight = PreflightService::run(sources, config.selectedDestination);
    if (!preflight.errors.isEmpty()) {
        CliIO::print(QStringLiteral("\n[!] Preflight failed with fatal errors:"));
        for (const QString &error : preflight.errors)
            CliIO::print(QStringLiteral("  - ") + CliText::safe(error));
        CliIO::print(QStringLiteral("Backup aborted."));
        return PreflightErrors;
    }
    if (!preflight.warnings.isEmpty()) {
        CliIO::print(QStringLiteral("\n[!] Preflight warnings:"));
        for (const QString &warning : preflight.warnings)
            CliIO::print(QStringLiteral("  - ") + CliText::safe(warning));
        if (autoYes) {
            CliIO::print(QStringLiteral("Continuing with backup (--yes provided)..."));
        } else if (!CliIO::confirm(QStringLiteral("\nContinue with backup? [y/N] "))) {
            CliIO::print(QStringLiteral("Backup aborted."));
            return Declined;
        }
    } else {
        CliIO::print(QStringLiteral("Preflight passed. Starting backup..."));
    }

    BackupEngine engine;
    ProgressLinePrinter printer;
    QEventLoop waitLoop;
    QObject::connect(&engine, &BackupEngine::progressChanged, &waitLoop,
                     [&] { printer.update(engine.progress()); });
    QObject::connect(&engine, &BackupEngine::isRunningChanged, &waitLoop, [&] {
        if (!engine.isRunning())
            waitLoop.quit();
    });
    // The engine changes its state on this thread, so the wait turns the event loop; the poll
    // only guards against a finish that was announced before the loop started.
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &waitLoop, [&] {
        if (!engine.isRunning())
            waitLoop.quit();
    });
    // Ctrl-C, a kill or a closed terminal stops the run the way the window's Cancel does: at the
    // next file, with its manifest, its report and its record all still written.
    InterruptWatch interrupt;
    QObject::connect(&interrupt, &InterruptWatch::interrupted, &waitLoop, [&] { engine.cancel(); });
    // The words are out before the watch ends: a signal caught up to then is handed back in the
    // status (main() ends the tool by it), and one that comes later acts as usual, with nothing
    // left unsaid or unrecorded. A signal that came once nothing was left to copy stopped
    // nothing: the run is told and kept as completed, and the signal as what ends the tool
    // (Ctrl-C in the menu ends nothing: the menu goes on).
    const auto ending = [&interrupt, fromMenu](int status, bool completed) {
        return interrupt.endRun(status, completed, QStringLiteral("the backup"), fromMenu);
    };

    engine.startBackup(BackupJob(sources, *config.selectedDestination, Platform::Clock::now()));
    printer.update(engine.progress());
    if (engine.isRunning()) {
        poll.start();
        waitLoop.exec();
        poll.stop();
    }
    printer.finish(engine.progress());
    CliIO::print(QStringLiteral("\n\nFinishing..."));

    const std::optional<BackupReport> report = engine.lastReport();
    if (!report) {
        CliIO::print(QStringLiteral("Backup failed: No report was generated. Check for errors."));
        // The one error that ends a run without a report (the backup folders could not be
        // made); without it the user would have nothing to check.
        if (engine.lastError())
            CliIO::print(CliText::safe(*engine.lastError()));
        return ending(BackupWithoutReport, false);
    }
    const BackupOutcome::Kind outcome = BackupOutcome::of(*report);

    // Made to the configuration as stored now rather than the copy from the start: a
    // destination or folder changed in the windowed application while the run went on must
    // survive; only the report and its time are ours.
    const bool recorded = BackupConfigStore::shared().recordRun(*report, settings);
    // A stopped run is also kept in the activity log, as the window keeps it.
    QString logError;
    const bool logged = outcome != BackupOutcome::Kind::cancelled
                        || ActivityStore::shared().append(
                            ActivityEntry(QUuid::createUuid(), Platform::Clock::now(), ActivityEntry::Kind::backup,
                                          BackupOutcome::activityTitle(outcome), BackupOutcome::activityDetail(*report),
                                          report->bytesCopied, report->filesCopied),
                            &logError);
    if (!recorded) {
        // The store has said why; the copy and its reports are in the destination all the same.
        CliIO::print(QStringLiteral("Backup %1, but it could not be recorded: 'sorvane status' and "
                                    "'sorvane report' will not show it. Its reports are in the destination.")
                         .arg(outcome == BackupOutcome::Kind::cancelled ? QStringLiteral("cancelled")
                                                                        : QStringLiteral("completed")));
        return ending(SaveFailed, outcome != BackupOutcome::Kind::cancelled);
    }

    // The run's own manifest and report files are named in full: they are what a restore needs,
    // and the report command shows only the first few problems.
    const QStringList recordFailures = BackupOutcome::recordFailures(*report);
    switch (outcome) {
    case BackupOutcome::Kind::cancelled:
        CliIO::print(QStringLiteral("Backup cancelled. %1 files were copied before it stopped.")
                         .arg(report->filesCopied));
        break;
    case BackupOutcome::Kind::completedWithWarnings:
        CliIO::print(recordFailures.isEmpty() ? QStringLiteral("Backup completed successfully.")
                                              : QStringLiteral("Backup completed with warnings."));
        break;
    case BackupOutcome::Kind::completed:
    case BackupOutcome::Kind::failed:
        CliIO::print(QStringLiteral("Backup completed successfully."));
        break;
    }
    for (const QString &failure : recordFailures)
        CliIO::print(QStringLiteral("Warning: ") + CliText::safe(failure));
    if (!report->errors.isEmpty())
        CliIO::print(QStringLiteral("Note: There were %1 warnings. Run 'sorvane report' to view.").arg(report->errors.size()));
    if (!logged)
        CliIO::print(CliText::safe(ActivityStore::failureNote(logError)));
    return ending(Success, outcome != BackupOutcome::Kind::cancelled);
}
