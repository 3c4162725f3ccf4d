/*
 * Passes the settings form's reads and actions straight to AppState and merges four of its change
 * signals into one formChanged, so the view rebuilds only for the destination, either folder list
 * or the saved flag.
 */
#include "Views/Settings/SettingsVM.h"

#include "State/AppState.h"
#include "State/FolderPicker.h"

SettingsVM::SettingsVM(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    connect(&m_state, &AppState::selectedDestinationChanged, this, &SettingsVM::formChanged);
    connect(&m_state, &AppState::recommendedFoldersChanged, this, &SettingsVM::formChanged);
    connect(&m_state, &AppState::customSourcesChanged, this, &SettingsVM::formChanged);
    connect(&m_state, &AppState::unsavedSettingsChanged, this, &SettingsVM::formChanged);
}

bool SettingsVM::isUnsaved() const
{
    return m_state.hasUnsavedSettings();
}

const std::optional<BackupDestination> &SettingsVM::destination() const
{
    return m_state.selectedDestination();
}

// Filters a copy, keeping the state's order: three folders with the second switched off give the
// first and third.
QList<RecommendedFolder> SettingsVM::enabledRecommendedFolders() const
{
    QList<RecommendedFolder> enabled;
    for (const RecommendedFolder &folder : m_state.recommendedFolders())
        if (folder.isEnabled)
            enabled << folder;
    return enabled;
}

const QList<BackupSource> &SettingsVM::customSources() const
{
    return m_state.customSources();
}

void SettingsVM::pickDestination()
{
    FolderPicker::pickDestination(m_state);
}

void SettingsVM::pickCustomFolder()
{
    FolderPicker::pickCustomFolder(m_state);
}

void SettingsVM::removeCustomSource(const BackupSource &source)
{
    m_state.removeCustomSource(source);
}
