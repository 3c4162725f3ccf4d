#include "State/Navigator.h"

#include "Platform/Files/OpenFolder.h"

#include <QDir>

Navigator::Navigator(QObject *parent) : QObject(parent) { }

void Navigator::open(Screen screen)
{
    select(screen);
}

void Navigator::clear()
{
    select(std::nullopt);
}

// Announced on every call, also when the screen stays the same.
void Navigator::select(std::optional<Screen> screen)
{
    m_selected = screen;
    emit selectedChanged();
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
