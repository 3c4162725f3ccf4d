#pragma once

#include "Models/Models.h"
#include "Views/Backup/ProtectedItemsVM.h"
#include "Views/Backup/RecommendedFolderRow.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class Panel;
class QVBoxLayout;

// Where the user chooses what the backup protects: the recommended folders with their
// switches, the custom folders, and what is never backed up. It builds its rows from its view
// model and hands every click to it.
class ProtectedItemsView : public QWidget
{
    Q_OBJECT
public:
    using NotBackedUp = ProtectedItemsVM::NotBackedUp;

    // Takes `viewModel` over.
    explicit ProtectedItemsView(ProtectedItemsVM *viewModel, QWidget *parent = nullptr);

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
