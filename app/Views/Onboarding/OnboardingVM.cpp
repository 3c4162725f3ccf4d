/*
 * Steps the onboarding between 0 and lastStep and hands the destination and the completion to
 * AppState, whose destinationChanged signal it only forwards, so no destination is kept here.
 */
#include "Views/Onboarding/OnboardingVM.h"

#include "State/AppState.h"
#include "State/FolderPicker.h"

OnboardingVM::OnboardingVM(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    connect(&m_state, &AppState::selectedDestinationChanged, this, &OnboardingVM::destinationChanged);
}

std::optional<BackupDestination> OnboardingVM::destination() const
{
    return m_state.selectedDestination();
}

void OnboardingVM::back()
{
    if (m_step > 0)
        setStep(m_step - 1);
}

void OnboardingVM::primaryAction()
{
    // The last step completes the onboarding without moving the step past lastStep.
    if (m_step == lastStep) {
        m_state.setOnboardingCompleted(true);
        return;
    }
    setStep(m_step + 1);
}

void OnboardingVM::chooseDestination()
{
    FolderPicker::pickDestination(m_state);
}

void OnboardingVM::setStep(int step)
{
    m_step = step;
    emit stepChanged();
}
