#pragma once

#include "Models/Models.h"
#include "Views/Backup/ProtectedItemsVM.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class CustomFolderListModel;
class CustomFolderRowDelegate;
class QListView;
class QPushButton;
class QVBoxLayout;
class RecommendedFolderListModel;
class RecommendedFolderRowDelegate;

// Where the user chooses what the backup protects: the recommended folders with their
// switches, the custom folders, and what is never backed up. Its two lists are drawn from list
// models by one delegate each; every click goes to the view model.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *recommendedSection();
    QVBoxLayout *customSection(QPushButton **addButton);
    QVBoxLayout *notBackedUpSection();
    void showRecommended();
    void showCustom();
    void removeCustomAt(const QModelIndex &index);
    static void fitListHeight(QListView *list);

    ProtectedItemsVM *m_viewModel = nullptr;
    RecommendedFolderListModel *m_recommendedModel = nullptr;
    RecommendedFolderRowDelegate *m_recommendedDelegate = nullptr;
    QListView *m_recommendedList = nullptr;
    CustomFolderListModel *m_customModel = nullptr;
    QListView *m_customList = nullptr;
    QWidget *m_customCard = nullptr;
    QWidget *m_noCustomFolders = nullptr;
    // True while "Add Folder" asks for folders: the folders it adds take the keys.
    bool m_adding = false;
};
