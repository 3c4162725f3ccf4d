/*
 * Builds folder-only chooser requests, runs them through the current dialog provider and hands
 * what comes back to AppState, one call per chosen folder.
 */
#include "State/FolderPicker.h"

#include "Components/DialogProvider.h"
#include "State/AppState.h"

void FolderPicker::pickCustomFolder(AppState &state, QWidget *parent)
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    // Several folders may be chosen at once; an empty list from a cancelled chooser makes the loop
    // below do nothing.
    request.allowsMultipleSelection = true;
    request.prompt = tr("Add Folder");
    request.message = tr("Select folders to protect.");
    const QList<QUrl> urls = AppPlatform::DialogProvider::current().runOpenPanel(request, parent);
    for (const QUrl &url : urls)
        state.addCustomSource(url);
}

void FolderPicker::pickDestination(AppState &state, QWidget *parent)
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.canCreateDirectories = true;
    request.prompt = tr("Choose Backup Destination");
    request.message = tr("Select a folder or external drive to store your backups.");
    // Only a chosen folder reaches the state, and it gets a freshly created id every time, even
    // when the same folder is chosen again.
    if (const std::optional<QUrl> folder = AppPlatform::DialogProvider::current().chooseOne(request, parent))
        state.setSelectedDestination(BackupDestination(QUuid::createUuid(), *folder));
}
