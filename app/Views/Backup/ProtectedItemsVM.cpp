/*
 * Connects the protected items screen to AppState. Reads pass straight through, changes are handed
 * on, and AppState's three notices are relayed as this object's own signals. Switching a
 * recommended folder edits a copy of the whole list and writes it back, after first checking that
 * turning it on would not back up a folder a second time.
 */
#include "Views/Backup/ProtectedItemsVM.h"

#include "Models/ProtectedFolders.h"
#include "Platform/Text/PathText.h"
#include "State/AppState.h"
#include "State/FolderPicker.h"

#include <QDir>

ProtectedItemsVM::ProtectedItemsVM(AppState &state, const NotBackedUp &notBackedUp, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_notBackedUp(notBackedUp)
{
    // Only the folder lists concern this screen; a running backup's progress must not reach it.
    connect(&m_state, &AppState::recommendedFoldersChanged, this, &ProtectedItemsVM::recommendedFoldersChanged);
    connect(&m_state, &AppState::customSourcesChanged, this, &ProtectedItemsVM::customSourcesChanged);
    connect(&m_state, &AppState::unsavedSettingsChanged, this, &ProtectedItemsVM::unsavedChanged);
}

bool ProtectedItemsVM::isUnsaved() const
{
    return m_state.hasUnsavedSettings();
}

const QList<RecommendedFolder> &ProtectedItemsVM::recommendedFolders() const
{
    return m_state.recommendedFolders();
}

const QList<BackupSource> &ProtectedItemsVM::customSources() const
{
    return m_state.customSources();
}

void ProtectedItemsVM::setFolderEnabled(const QUuid &id, bool enabled)
{
    // A copy. The one entry is edited in it, and the whole list goes to setRecommendedFolders as a
    // single change.
    QList<RecommendedFolder> folders = m_state.recommendedFolders();
    for (RecommendedFolder &f : folders) {
        if (f.id == id && f.isEnabled != enabled) {
            // The same rule as the tool's "config --enable": a second name for a folder already
            // backed up would copy its files twice.
            if (enabled) {
                // Only switching on is checked. The folder's URL is built from its name and asked
                // about.
                if (const auto known = m_state.alreadyBackedUp(ProtectedFolders::recommendedFolderUrl(f.name))) {
                    // The list is left as it was and setRecommendedFolders is not called. The
                    // custom folder is named by its cleaned local path.
                    emit switchRefused(f.name, QDir::cleanPath(Platform::localPath(known->url)));
                    return;
                }
            }
            f.isEnabled = enabled;
            m_state.setRecommendedFolders(folders);
            return;
        }
    }
}

void ProtectedItemsVM::pickCustomFolder()
{
    FolderPicker::pickCustomFolder(m_state);
}

void ProtectedItemsVM::removeCustomSource(const BackupSource &source)
{
    m_state.removeCustomSource(source);
}

void ProtectedItemsVM::resetToDefaults()
{
    m_state.resetToDefaults();
}

void ProtectedItemsVM::setShowResetAlert(bool shown)
{
    // Repeated calls with the same value emit nothing.
    if (shown == m_showResetAlert)
        return;
    m_showResetAlert = shown;
    emit showResetAlertChanged();
}
