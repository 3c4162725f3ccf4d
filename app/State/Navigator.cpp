#include "State/Navigator.h"

#include "Platform/OpenFolder.h"
#include "State/AppState.h"

#include <QDir>

Navigator::Navigator(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
}

void Navigator::open(Screen screen)
{
    m_state.setSelectedScreen(screen);
}

void Navigator::clear()
{
    m_state.setSelectedScreen(std::nullopt);
}

bool Navigator::openWithFolder(Screen screen, const QUrl &folder)
{
    const std::optional<QString> path = handableFolder(folder);
    if (!path)
        return false;
    open(screen);
    emit folderHandedOver(screen, QUrl::fromLocalFile(*path));
    return true;
}

std::optional<QString> Navigator::handableFolder(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return std::nullopt;
    const QString path = folder.toLocalFile();
    if (path.isEmpty() || QDir::isRelativePath(path))
        return std::nullopt;
    const QString cleaned = QDir::cleanPath(path);
    // Opened by the one rule of the platform layer: never through a link at the folder itself.
    if (!Platform::OpenFolder(cleaned).isOpen())
        return std::nullopt;
    return cleaned;
}
