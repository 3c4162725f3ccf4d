#pragma once

#include "Models/Models.h"
#include "Services/PreflightService.h"
#include "State/LatestRequest.h"

#include <QFuture>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;

// What the check before a backup shows and does, without a widget: it runs the preflight on the
// folders and destination of the moment off the main thread, holds its result, and on "Confirm &
// Start" starts the backup it checked — or checks again when the folders or the destination
// changed since, for the run must be the one the user saw checked. Of two checks only the newer
// one's result is taken.
class PreflightSummaryVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY isAnalyzingChanged)
    Q_PROPERTY(std::optional<PreflightResult> result READ result NOTIFY resultChanged)

public:
    // What a click on "Confirm & Start" does with the inputs the check ran on and those of
    // the moment of the click.
    enum class ConfirmAction { Start, CheckAgain, NoDestination };
    struct Inputs
    {
        QStringList sourcePaths; // cleaned, in order
        QString destinationPath; // cleaned; empty when none is selected
    };
    static Inputs inputsOf(const QList<BackupSource> &sources, const std::optional<BackupDestination> &destination);
    static ConfirmAction confirmActionFor(const Inputs &checked, const Inputs &now);

    // Runs the check; the default runs the preflight service on the global thread pool.
    using Provider = std::function<QFuture<PreflightResult>(const QList<BackupSource> &sources,
                                                            const std::optional<BackupDestination> &destination)>;

    explicit PreflightSummaryVM(AppState &state, QObject *parent = nullptr);

    // Replaces the checking (tests); an empty provider restores the default.
    void setProvider(Provider provider) { m_provider = std::move(provider); }

    // True from the start of a check until its result is in.
    bool isAnalyzing() const { return m_isAnalyzing; }
    const std::optional<PreflightResult> &result() const { return m_result; }
    // Whether "Confirm & Start" may be used: a result is in and it names no error.
    bool canConfirm() const { return m_result && m_result->canProceed(); }

    // Starts a check on the enabled folders and the selected destination of this moment.
    void check();
    // Back to the dashboard; nothing starts.
    void cancel();
    // Starts the checked backup and opens its progress; see ConfirmAction for the other ends.
    void confirmAndStart();

signals:
    void changed();
    void isAnalyzingChanged();
    void resultChanged();

private:
    AppState &m_state;
    Provider m_provider;
    bool m_isAnalyzing = true;
    std::optional<PreflightResult> m_result;
    Inputs m_checkedInputs;
    LatestRequest m_checks;
};

Q_DECLARE_METATYPE(std::optional<PreflightResult>)
