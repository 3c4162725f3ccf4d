#pragma once

#include "Models/BackupOutcome.h"
#include "Models/Models.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppState;
class QWidget;

// What the backup progress screen shows and does, without a widget: which mode the engine's run
// calls for, the running figures and texts, how a finished run ended, and the screen's actions
// (cancel the run, show the copied files, open the full report, go back). It follows AppState,
// which passes on every change of the engine, and keeps no state of the run itself.
class BackupProgressVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)

public:
    enum class Mode { Idle, Running, Finished, Cancelled, Failed };
    Q_ENUM(Mode)

    // Which mode the engine's state calls for, from how its last run ended (`ended`, by the rule
    // both programs share; nothing without a report). A run that was cancelled is never shown
    // as complete, one that copied none of its files is shown as failed, and one that could not
    // start its folders shows its failure, not idleness.
    static Mode modeFor(bool isRunning, std::optional<BackupOutcome::Kind> ended, bool hasError);
    // Whole percent done from the counters, 0 to 100, by integer arithmetic.
    static int percentComplete(const BackupProgress &progress);
    struct Outcome
    {
        QString symbol;
        QColor color;
        QString title;
    };
    static Outcome outcomeFor(Mode mode, const BackupReport *report);

    explicit BackupProgressVM(AppState &state, QObject *parent = nullptr);

    Mode mode() const { return m_mode; }

    // The running run's counters.
    const BackupProgress &progress() const;
    // "66%" of percentComplete.
    QString percentText() const;
    // "Backing up to " and the folder the running job writes into.
    QString headline() const;
    // The file copied last, or "Scanning files…" until there is one.
    QString currentFileLine() const;

    // The report of the run that ended, when it made one.
    std::optional<BackupReport> report() const;
    // Why the run that ended failed: it could not make its folders, or it copied no file;
    // empty when it did not fail.
    QString failureReason() const;
    // The run's own manifest or report files that could not be written, one text each.
    QStringList recordFailures() const;
    // How the run that ended is titled and marked.
    Outcome outcome() const;
    // That the run shown has ended but is not recorded in config.json yet, as the tool tells a
    // run it could not record; empty once it is (or when it is not the last one recorded).
    QString unrecordedNote() const;

    // Asks the engine to stop; the run is shown until it has ended.
    void cancelBackup();
    // Shows a folder of the backup in the file browser; when nothing can, a notice over
    // `from`'s window says so.
    void openPersonalFiles(const QString &path, QWidget *from);
    void viewFullReport();
    void backToDashboard();

signals:
    void changed();
    void modeChanged();

private:
    Mode currentMode() const;
    void update();

    AppState &m_state;
    Mode m_mode = Mode::Idle;
};
