#pragma once

#include "Models/Models.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>

class AppState;

// What the protected items screen shows and does, without a widget: the recommended folders
// with their switches, the custom folders, what is never backed up, and the one flag of the
// reset question. It keeps no folders of its own: every change goes to AppState, which saves it,
// and AppState's notices of the two folder lists are passed on as they come.
class ProtectedItemsVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showResetAlert READ showResetAlert WRITE setShowResetAlert NOTIFY showResetAlertChanged)

public:
    // Pairs of a title and its explanation.
    using NotBackedUp = QList<QPair<QString, QString>>;

    ProtectedItemsVM(AppState &state, const NotBackedUp &notBackedUp, QObject *parent = nullptr);

    const QList<RecommendedFolder> &recommendedFolders() const;
    const QList<BackupSource> &customSources() const;
    const NotBackedUp &notBackedUp() const { return m_notBackedUp; }
    // The folders shown are not saved yet (AppState::hasUnsavedSettings()).
    bool isUnsaved() const;

    // Switches the recommended folder with this id. A switch already in that position is no
    // change: nothing is assigned, so nothing is saved and nothing redraws. A folder that a custom
    // folder already backs up (the same folder, or a link to it) stays off, and switchRefused()
    // says which custom folder it is.
    void setFolderEnabled(const QUuid &id, bool enabled);
    // Lets the user choose folders to protect and adds them.
    void pickCustomFolder();
    // Takes the custom folder off the list at once; nothing on disk is touched.
    void removeCustomSource(const BackupSource &source);
    // Desktop, Documents and Pictures on, the rest off, no custom folders; asked for first.
    void resetToDefaults();

    // True exactly while the reset question is shown.
    bool showResetAlert() const { return m_showResetAlert; }
    void setShowResetAlert(bool shown);

signals:
    void recommendedFoldersChanged();
    // `name` was not switched on: the custom folder at `backedUpAs` already backs it up.
    void switchRefused(const QString &name, const QString &backedUpAs);
    void customSourcesChanged();
    void unsavedChanged();
    void showResetAlertChanged();

private:
    AppState &m_state;
    NotBackedUp m_notBackedUp;
    bool m_showResetAlert = false;
};
