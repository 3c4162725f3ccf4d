#pragma once

#include "Models/Models.h"

#include <QObject>

#include <optional>

class AppState;

// The first run without a widget: which of the two steps is shown, the backup destination
// chosen so far, and the end of the onboarding, with or without a destination.
class OnboardingVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(std::optional<BackupDestination> destination READ destination NOTIFY destinationChanged)

public:
    static constexpr int lastStep = 1;

    explicit OnboardingVM(AppState &state, QObject *parent = nullptr);

    int step() const { return m_step; }
    std::optional<BackupDestination> destination() const;

    void back();
    // The next step; on the last one, completes the onboarding.
    void primaryAction();
    // Lets the user choose the destination (through the dialog provider); AppState saves it.
    void chooseDestination();

signals:
    void stepChanged();
    void destinationChanged();

private:
    void setStep(int step);

    AppState &m_state;
    int m_step = 0;
};
