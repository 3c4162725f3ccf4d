#pragma once

#include "Models/Models.h"

#include <QList>
#include <QObject>

#include <optional>

class AppState;

// What the settings form shows and does, without a widget: the destination, the folders that
// are protected, and the choosers and the removal the form offers. It keeps nothing of its own:
// every change goes through AppState, which saves it.
class SettingsVM : public QObject
{
    Q_OBJECT

public:
    explicit SettingsVM(AppState &state, QObject *parent = nullptr);

    const std::optional<BackupDestination> &destination() const;
    // The recommended folders that are switched on, in their order; the others are not shown.
    QList<RecommendedFolder> enabledRecommendedFolders() const;
    const QList<BackupSource> &customSources() const;
    // What the form shows is not saved yet (AppState::hasUnsavedSettings()).
    bool isUnsaved() const;

    // Lets the user choose the destination folder.
    void pickDestination();
    // Lets the user choose folders to protect and adds them.
    void pickCustomFolder();
    // Takes the custom folder off the list at once; nothing on disk is touched.
    void removeCustomSource(const BackupSource &source);

signals:
    // Something the form shows changed: the destination, one of the two folder lists, or
    // whether they are saved. A running backup's progress is not among them.
    void formChanged();

private:
    AppState &m_state;
};
