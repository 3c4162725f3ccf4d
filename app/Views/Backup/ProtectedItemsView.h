#pragma once

#include "Models/Models.h"
#include "Views/Backup/ProtectedItemsVM.h"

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

// One recommended folder with its on/off switch. The switch goes to the screen's view model,
// which writes the folder back into the application state's list, and that saves it.
class RecommendedFolderRow : public QWidget
{
    Q_OBJECT
public:
    RecommendedFolderRow(ProtectedItemsVM &viewModel, const RecommendedFolder &folder, QWidget *parent = nullptr);
    QUuid folderId() const { return m_id; }
    void update(const RecommendedFolder &folder);
    QWidget *switchControl() const;

private:
    void setTile(bool enabled, bool animated);

    ProtectedItemsVM &m_viewModel;
    QUuid m_id;
    class SymbolTile *m_tile = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_notFound = nullptr;
    SwitchToggle *m_switch = nullptr;
};

// Where the user chooses what the backup protects: the recommended folders with their
// switches, the custom folders, and what is never backed up. It builds its rows from its view
// model and hands every click to it.
class ProtectedItemsView : public QWidget
{
    Q_OBJECT
public:
    using NotBackedUp = ProtectedItemsVM::NotBackedUp;

    ProtectedItemsView(AppState &state, const NotBackedUp &notBackedUp, QWidget *parent = nullptr);

    ProtectedItemsVM *viewModel() const { return m_viewModel; }
    bool showResetAlert() const { return m_viewModel->showResetAlert(); }
    // Asks whether to reset, in a sheet that does not block.
    void requestReset();

private:
    void refresh();
    void orderTabs();
    QWidget *customSourceRow(const BackupSource &source);

    ProtectedItemsVM *m_viewModel = nullptr;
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
