/*
 * Backs the preflight screen. check() snapshots the enabled sources and the selected destination,
 * records their cleaned paths, and runs the preflight through a provider or on the thread pool,
 * taking only the newest result. confirmAndStart() compares the recorded paths with the present
 * ones. It then either starts a job carrying the last run's drive, checks again, or hands over to
 * the dashboard when no destination is chosen.
 */
#include "Views/Preflight/PreflightSummaryVM.h"

#include "Platform/System/Clock.h"
#include "Services/BackupEngine.h"
#include "Services/BackupPlace.h"
#include "State/AppState.h"

#include <QDir>
#include <QtConcurrent>

namespace {
QString cleaned(const QUrl &url)
{
    // A local file is compared by its path, any other URL by its full text.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // cleanPath turns "/a//b/./c" into "/a/b/c", so two spellings of one place compare equal.
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}
}

PreflightSummaryVM::PreflightSummaryVM(AppState &state, QObject *parent) : QObject(parent), m_state(state) { }

PreflightSummaryVM::Inputs PreflightSummaryVM::inputsOf(const QList<BackupSource> &sources,
                                                        const std::optional<BackupDestination> &destination)
{
    Inputs inputs;
    for (const BackupSource &source : sources)
        inputs.sourcePaths << cleaned(source.url);
    if (destination)
        inputs.destinationPath = cleaned(destination->url);
    return inputs;
}

PreflightSummaryVM::ConfirmAction PreflightSummaryVM::confirmActionFor(const Inputs &checked, const Inputs &now)
{
    // Tested first: with no destination now, the click ends in NoDestination even if the check saw
    // one.
    if (now.destinationPath.isEmpty())
        return ConfirmAction::NoDestination;
    // Any difference in a source path, in the order or number of sources, or in the destination
    // means the result on screen is not for what would run.
    if (checked.sourcePaths != now.sourcePaths || checked.destinationPath != now.destinationPath)
        return ConfirmAction::CheckAgain;
    return ConfirmAction::Start;
}

namespace {

// The drive the last run wrote onto, to know it again.
std::optional<RecordedDrive> lastDriveOf(const AppState &state)
{
    const std::optional<BackupReport> &last = state.lastReport();
    return last ? BackupPlace::recordedDrive(*last) : std::nullopt;
}

}

void PreflightSummaryVM::check()
{
    // The old result is dropped and the inputs recorded before any signal. A view redrawing on
    // changed() therefore shows the spinner, never a stale result.
    m_isAnalyzing = true;
    m_result.reset();
    const QList<BackupSource> sources = m_state.allEnabledSources();
    const std::optional<BackupDestination> destination = m_state.selectedDestination();
    m_checkedInputs = inputsOf(sources, destination);
    emit resultChanged();
    emit isAnalyzingChanged();
    emit changed();

    // Read on the main thread; the worker lambda uses only the copies it captures.
    const std::optional<RecordedDrive> lastDrive = lastDriveOf(m_state);
    QFuture<PreflightResult> work = m_provider ? m_provider(sources, destination)
                                               : QtConcurrent::run([sources, destination, lastDrive] {
                                                     return PreflightService::run(sources, destination, lastDrive);
                                                 });
    // A check that a newer one overtook, or whose screen has gone, leaves no trace.
    m_checks.deliver(this, std::move(work), [this](const PreflightResult &result) {
        // isAnalyzing clears only here, when a result arrives.
        m_result = result;
        m_isAnalyzing = false;
        emit resultChanged();
        emit isAnalyzingChanged();
        emit changed();
    });
}

void PreflightSummaryVM::cancel()
{
    m_state.navigator()->open(Screen::dashboard);
}

void PreflightSummaryVM::confirmAndStart()
{
    // Guards against a click that comes without a result, or with one that cannot proceed.
    if (!canConfirm())
        return;
    const QList<BackupSource> sources = m_state.allEnabledSources();
    const std::optional<BackupDestination> destination = m_state.selectedDestination();
    switch (confirmActionFor(m_checkedInputs, inputsOf(sources, destination))) {
    case ConfirmAction::NoDestination:
        // The dashboard's own check raises the "No Destination Selected" alert.
        m_state.startBackup();
        m_state.navigator()->open(Screen::dashboard);
        return;
    case ConfirmAction::CheckAgain:
        // Checks again instead of starting; the user must confirm once more on the fresh result.
        check();
        return;
    case ConfirmAction::Start:
        break;
    }
    // The run looks at the drive again before its first write: it may have gone since the check.
    BackupJob job(sources, *destination, Platform::Clock::now());
    // Read afresh from the last report, not taken from the value captured when the check ran.
    job.lastDrive = lastDriveOf(m_state);
    m_state.engine()->startBackup(job);
    m_state.navigator()->open(Screen::backupProgress);
}
