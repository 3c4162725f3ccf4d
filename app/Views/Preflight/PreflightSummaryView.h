#pragma once

#include "Models/Models.h"
#include "Services/PreflightService.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppState;
class QVBoxLayout;

// The check before a backup: it runs the preflight on the folders and destination of the
// moment, shows the estimate, the errors that block the run and the warnings that do not,
// and starts the backup it checked.
class PreflightSummaryView : public QWidget
{
    Q_OBJECT
public:
    explicit PreflightSummaryView(AppState &state, QWidget *parent = nullptr);

    bool isAnalyzing() const { return m_isAnalyzing; }
    const std::optional<PreflightResult> &result() const { return m_result; }

    // What a click on "Confirm & Start" does with the inputs the check ran on and those of
    // the moment of the click.
    enum class ConfirmAction { Start, CheckAgain, NoDestination };
    struct Inputs {
        QStringList sourcePaths; // cleaned, in order
        QString destinationPath; // cleaned; empty when none is selected
    };
    static Inputs inputsOf(const QList<BackupSource> &sources, const std::optional<BackupDestination> &destination);
    static ConfirmAction confirmActionFor(const Inputs &checked, const Inputs &now);

    void cancel();
    void confirmAndStart();

private:
    void runCheck();
    void showResult();
    void clearBody();

    AppState &m_state;
    bool m_isAnalyzing = true;
    std::optional<PreflightResult> m_result;
    Inputs m_checkedInputs;
    QFutureWatcher<PreflightResult> *m_watcher = nullptr;
    QVBoxLayout *m_body = nullptr;
};
