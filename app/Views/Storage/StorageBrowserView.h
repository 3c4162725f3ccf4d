#pragma once

#include "Views/Storage/LargestFilesPanel.h"
#include "Views/Storage/StorageBrowserVM.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class BreakdownBar;
class ElidedLabel;
class QAbstractItemView;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class ReflowRow;
class StorageCrumbBar;
class StorageNodeListModel;
class StorageNodeRowDelegate;
class StorageShortcutBar;
class TreemapView;

// The storage browser: walk any folder level by level with the total size of every child, see
// the level as a sorted list with its category breakdown, as a treemap or as the largest files
// beneath it, move an item to the Trash after a confirmation, add a folder to the backup or hand
// it to the organiser. Its state and operations are the view model's; each list is one item
// view painted by one delegate. Nothing is measured until the user picks a folder.
class StorageBrowserView : public QWidget
{
    Q_OBJECT

public:
    // Takes `viewModel` over.
    explicit StorageBrowserView(StorageBrowserVM *viewModel, QWidget *parent = nullptr);

    StorageBrowserVM *viewModel() const { return m_vm; }
    QListView *nodeList() const { return m_nodeList; }
    QListView *largestList() const { return m_largestPage->largestList(); }
    TreemapView *treemap() const { return m_treemap; }
    BreakdownBar *breakdown() const { return m_breakdown; }
    // The crumbs shown, in order (the last one is the current folder, not clickable).
    QList<QWidget *> crumbs() const;

private:
    QWidget *makeHeader();
    ReflowRow *makeControls();
    void fitSummary();
    void placeHeaderControls();
    void showControlsRoom();
    QWidget *tabBeforeCrumbs() const;
    QWidget *makeScanning();
    QWidget *makePrompt();
    QWidget *makeBrowse();

    void showState();
    void showLevel();
    void showCrumbs();
    void showMode();
    void showSort();
    static QString sortLabel(StorageBrowserVM::SortOrder order);
    void onNodeButton(const QModelIndex &index, const QString &name);
    void goUp();
    void goToLevel(int level);
    QWidget *modeContent() const;
    void stepInto(const QModelIndex &index);
    void stepByClick(const FolderSizeNode &node);
    bool eventFilter(QObject *watched, QEvent *event) override;

    StorageBrowserVM *m_vm;
    StorageNodeListModel *m_nodeModel;
    StorageNodeRowDelegate *m_nodeDelegate;

    QWidget *m_header = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    QHBoxLayout *m_trailing = nullptr;
    ElidedLabel *m_title = nullptr;
    QPushButton *m_choose = nullptr;
    bool m_controlsBeside = true;
    ElidedLabel *m_summary = nullptr;
    ReflowRow *m_controls = nullptr;
    QWidget *m_controlsRow = nullptr;
    QButtonGroup *m_modes = nullptr;
    QToolButton *m_sort = nullptr;
    StorageShortcutBar *m_shortcuts = nullptr;
    QWidget *m_scanning = nullptr;
    QWidget *m_prompt = nullptr;
    QWidget *m_browse = nullptr;
    StorageCrumbBar *m_crumbBar = nullptr;
    BreakdownBar *m_breakdown = nullptr;
    QWidget *m_listPanel = nullptr;
    QListView *m_nodeList = nullptr;
    QLabel *m_emptyLevel = nullptr;
    TreemapView *m_treemap = nullptr;
    LargestFilesPanel *m_largestPage = nullptr;
    // The last click on a row or a tile that stepped in, and the folder it was made in.
    QElapsedTimer m_stepClick;
    std::optional<QUrl> m_stepFrom;
    // A step into a folder is being measured: keys waiting for the list come back on its top row.
    bool m_keysAfterStep = false;
    // The list whose keys wait on the screen while a level is measured, and the row they go to.
    QPointer<QAbstractItemView> m_keysBack;
    int m_keysBackRow = 0;
    // The list and row a move to the Trash was asked from with the keys.
    QPointer<QAbstractItemView> m_askedList;
    int m_askedRow = -1;
};
