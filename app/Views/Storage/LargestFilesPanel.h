#pragma once

#include <QWidget>

class ElidedLabel;
class LargestFileRowDelegate;
class LargestFilesListModel;
class QLabel;
class QListView;
class StorageBrowserVM;

// The storage browser's "Largest Files" page: the largest files beneath the folder shown, one
// row each, under a title that names the folder and a button that looks again; a waiting line
// while they are looked for, and a line when there are none. A row's buttons show its file in
// the file browser or move it to the Trash after a confirmation. The files and the looking are
// the view model's; the page keeps no state of its own.
class LargestFilesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LargestFilesPanel(StorageBrowserVM *viewModel, QWidget *parent = nullptr);

    QListView *largestList() const { return m_largestList; }
    // Shows the files as the view model has them now.
    void showLargest();

private:
    void onLargestButton(const QModelIndex &index, const QString &name);

    StorageBrowserVM *m_vm;
    LargestFilesListModel *m_largestModel;
    LargestFileRowDelegate *m_largestDelegate;
    QWidget *m_largestLoading = nullptr;
    QLabel *m_noFiles = nullptr;
    QWidget *m_largestCard = nullptr;
    ElidedLabel *m_largestTitle = nullptr;
    QListView *m_largestList = nullptr;
};
