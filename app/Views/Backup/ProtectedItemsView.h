#pragma once

#include "Models/Models.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class AppState;
class QLabel;
class Panel;
class QVBoxLayout;
class SwitchToggle;
class QVariantAnimation;

// One recommended folder with its on/off switch. Writing the switch writes the folder back
// into the application state's list, which saves it.
class RecommendedFolderRow : public QWidget
{
    Q_OBJECT
public:
    RecommendedFolderRow(AppState &state, const RecommendedFolder &folder, QWidget *parent = nullptr);
    QUuid folderId() const { return m_id; }
    void update(const RecommendedFolder &folder);
    QWidget *switchControl() const;

private:
    void setTile(bool enabled, bool animated);

    AppState &m_state;
    QUuid m_id;
    class SymbolTile *m_tile = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_notFound = nullptr;
    SwitchToggle *m_switch = nullptr;
};

// Where the user chooses what the backup protects: the recommended folders with their
// switches, the custom folders, and what is never backed up.
class ProtectedItemsView : public QWidget
{
    Q_OBJECT
public:
    using NotBackedUp = QList<QPair<QString, QString>>;

    ProtectedItemsView(AppState &state, const NotBackedUp &notBackedUp, QWidget *parent = nullptr);

    bool showResetAlert() const { return m_showResetAlert; }
    void requestReset();

private:
    void refresh();
    void orderTabs();
    QWidget *customSourceRow(const BackupSource &source);

    AppState &m_state;
    bool m_showResetAlert = false;
    NotBackedUp m_notBackedUp;
    Panel *m_recommendedCard = nullptr;
    QVBoxLayout *m_recommendedRows = nullptr;
    QList<RecommendedFolderRow *> m_rows;
    QVBoxLayout *m_customBlock = nullptr;
    QWidget *m_reset = nullptr;
    QWidget *m_add = nullptr;
    QList<QPointer<QWidget>> m_removeButtons;
    QList<QUuid> m_customIds;
    bool m_customBuilt = false;
};
