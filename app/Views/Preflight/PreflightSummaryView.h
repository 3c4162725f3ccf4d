#pragma once

#include "Models/Models.h"
#include "Services/PreflightService.h"

#include <QWidget>

#include <optional>

class PreflightSummaryVM;
class QVBoxLayout;

// The check before a backup: it shows the spinner while its view model runs the preflight on
// the folders and destination of the moment, then the estimate, the errors that block the run
// and the warnings that do not, and the buttons that go back or start the backup it checked.
class PreflightSummaryView : public QWidget
{
    Q_OBJECT
public:
    // Takes `viewModel` over.
    explicit PreflightSummaryView(PreflightSummaryVM *viewModel, QWidget *parent = nullptr);

    PreflightSummaryVM *viewModel() const { return m_viewModel; }
    bool isAnalyzing() const;
    const std::optional<PreflightResult> &result() const;

private:
    void showState();
    void showAnalyzing();
    void showResult(const PreflightResult &r);

    PreflightSummaryVM *m_viewModel;
    QVBoxLayout *m_body = nullptr;
};
