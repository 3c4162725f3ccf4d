/*
 * Turns the backup engine's state, read through AppState, into what the progress screen shows: a
 * mode, the running figures and texts, and how a finished run ended. The mode is worked out again
 * on each AppState change and kept in m_mode, so modeChanged fires only when it really differs,
 * while changed fires every time. The other getters read the engine afresh on each call. The
 * static modeFor and outcomeFor keep no state, so the report screen calls them too and titles a
 * report exactly as this screen does.
 */
#include "Views/Backup/BackupProgressVM.h"

#include "Components/FileBrowser.h"
#include "Components/L10n.h"
#include "Models/BackupOutcome.h"
#include "Platform/Theme.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"

using Theme::Color;

BackupProgressVM::BackupProgressVM(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // The mode is set before the connection is made, so the first update emits modeChanged only if
    // the engine has moved on since.
    m_mode = currentMode();
    connect(&m_state, &AppState::changed, this, &BackupProgressVM::update);
}

BackupProgressVM::Mode BackupProgressVM::modeFor(bool isRunning, std::optional<BackupOutcome::Kind> ended,
                                                 bool hasError)
{
    // A run under way outranks any earlier report or error: a new run started after a failed one
    // shows as Running.
    if (isRunning)
        return Mode::Running;
    // A report whose kind is one of the four listed decides the mode, whatever hasError says.
    if (ended) {
        switch (*ended) {
        case BackupOutcome::Kind::cancelled:
            return Mode::Cancelled;
        case BackupOutcome::Kind::failed:
            return Mode::Failed;
        case BackupOutcome::Kind::completed:
        case BackupOutcome::Kind::completedWithWarnings:
            return Mode::Finished;
        }
    }
    // Reached only with no report, or with a kind not listed above: an error alone gives Failed,
    // and nothing at all gives Idle.
    if (hasError)
        return Mode::Failed;
    return Mode::Idle;
}

int BackupProgressVM::percentComplete(const BackupProgress &progress)
{
    // A zero or negative estimate would mean dividing by zero, so the percentage stays 0 until a
    // count is known.
    if (progress.totalFilesEstimate <= 0)
        return 0;
    // Skipped files count as handled. The sum is widened to 64 bits before it is multiplied by
    // 100. For example, 2 copied and 1 skipped of 4 gives 300 / 4 = 75, and 5 handled of an
    // estimate of 4 gives 125, which the clamp turns into 100.
    const qint64 handled = qint64(progress.filesCopied) + qint64(progress.filesSkipped);
    return int(qBound<qint64>(qint64(0), handled * 100 / progress.totalFilesEstimate, qint64(100)));
}

BackupProgressVM::Outcome BackupProgressVM::outcomeFor(Mode mode, const BackupReport *report)
{
    switch (mode) {
    case Mode::Cancelled:
        return {QStringLiteral("stop.circle"), Theme::color(Color::orange), tr("Backup Cancelled")};
    case Mode::Failed:
        return {QStringLiteral("xmark.octagon.fill"), Theme::color(Color::red), tr("Backup Failed")};
    case Mode::Finished:
        // The run's own housekeeping is told in the report, but it is no warning.
        if (report && BackupOutcome::of(*report) == BackupOutcome::Kind::completed)
            return {QStringLiteral("checkmark.seal.fill"), Theme::color(Color::green), tr("Backup Complete")};
        // Finished with no report, or with completedWithWarnings, takes the warning look.
        return {QStringLiteral("exclamationmark.triangle.fill"), Theme::color(Color::orange),
                tr("Backup Finished with Warnings")};
    case Mode::Idle:
    case Mode::Running:
        break;
    }
    // Idle and Running have no outcome, so an empty Outcome is returned: no symbol, a default
    // QColor and no title.
    return {};
}

BackupProgressVM::Mode BackupProgressVM::currentMode() const
{
    BackupEngine *engine = m_state.engine();
    const std::optional<BackupReport> &report = engine->lastReport();
    // The report's kind is passed only when a report exists, so without one modeFor falls back to
    // the error or to Idle.
    return modeFor(engine->isRunning(), report ? std::optional(BackupOutcome::of(*report)) : std::nullopt,
                   engine->lastError().has_value());
}

void BackupProgressVM::update()
{
    // changed goes out on every AppState change so the figures refresh. modeChanged goes out only
    // on a real switch, which lets the view rebuild its finished page once for each end.
    const Mode next = currentMode();
    if (next != m_mode) {
        m_mode = next;
        emit modeChanged();
    }
    emit changed();
}

const BackupProgress &BackupProgressVM::progress() const
{
    return m_state.engine()->progress();
}

QString BackupProgressVM::percentText() const
{
    return tr("%1%").arg(percentComplete(progress()));
}

QString BackupProgressVM::headline() const
{
    // The folder the running job writes into, not one chosen since it started.
    QString name;
    // With no running job this falls back to the selected destination, and then to an ellipsis.
    if (const std::optional<BackupJob> &job = m_state.engine()->currentJob())
        name = job->destination.displayName();
    else if (const std::optional<BackupDestination> &destination = m_state.selectedDestination())
        name = destination->displayName();
    else
        name = QStringLiteral("\u2026");
    return tr("Backing up to %1").arg(name);
}

QString BackupProgressVM::currentFileLine() const
{
    // While the run is finishing, the engine's finishing text takes the place of the file name.
    if (progress().finishing)
        return progress().finishingText();
    const QString &current = progress().currentFile;
    return current.isEmpty() ? QStringLiteral("Scanning files\u2026") : current;
}

std::optional<BackupReport> BackupProgressVM::report() const
{
    return m_state.engine()->lastReport();
}

QString BackupProgressVM::failureReason() const
{
    // With a report, only a failed kind has a reason, so a cancelled run shows none even when
    // lastError is set. Without a report, the engine's last error is used.
    if (const std::optional<BackupReport> shown = report())
        return BackupOutcome::of(*shown) == BackupOutcome::Kind::failed ? BackupOutcome::failureReason(*shown)
                                                                        : QString();
    return m_state.engine()->lastError().value_or(QString());
}

QStringList BackupProgressVM::recordFailures() const
{
    const std::optional<BackupReport> shown = report();
    return shown ? BackupOutcome::recordFailures(*shown) : QStringList();
}

BackupProgressVM::Outcome BackupProgressVM::outcome() const
{
    const std::optional<BackupReport> shown = report();
    return outcomeFor(m_mode, shown ? &*shown : nullptr);
}

QString BackupProgressVM::unrecordedNote() const
{
    const std::optional<BackupReport> shown = report();
    const std::optional<BackupReport> &kept = m_state.lastReport();
    // The note holds only when the shown report is the one AppState keeps, matched by id, and
    // AppState marks that run unrecorded. A report of any other run gives an empty string.
    if (!shown || !kept || kept->id != shown->id || !m_state.isLastRunUnrecorded())
        return QString();
    return L10n::Saving::runNotYetRecorded();
}

void BackupProgressVM::cancelBackup()
{
    m_state.engine()->cancel();
}

void BackupProgressVM::openPersonalFiles(const QString &path, QWidget *from)
{
    FileBrowser::showFolder(path, from);
}

void BackupProgressVM::viewFullReport()
{
    m_state.navigator()->open(Screen::backupReport);
}

void BackupProgressVM::backToDashboard()
{
    m_state.navigator()->open(Screen::dashboard);
}
