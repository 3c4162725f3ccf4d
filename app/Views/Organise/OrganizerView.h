#pragma once

#include "Views/Organise/OrganizerVM.h"

#include <QWidget>

namespace AppPlatform {
class SymbolView;
}
class ClickableArea;
class ElidedLabel;
class FileListModel;
class FileRowDelegate;
class Panel;
class ProposalListModel;
class ProposalRowDelegate;
class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

// Sorts the loose files of Desktop, Downloads or any folder into category subfolders: the
// categories on the left, each ticked as a whole, the files of the one selected on the right,
// each chosen on its own, and the move after a question. A folder handed over by another screen
// (the storage browser) is scanned at once. The state and the work are the view model's.
class OrganizerView : public QWidget
{
    Q_OBJECT

public:
    // Takes `viewModel` over.
    explicit OrganizerView(OrganizerVM *viewModel, QWidget *parent = nullptr);

    OrganizerVM *viewModel() const { return m_viewModel; }
    QListView *categoryList() const { return m_categories; }
    QListView *fileList() const { return m_files; }
    ProposalListModel *categoryModel() const { return m_categoryModel; }
    FileListModel *fileModel() const { return m_fileModel; }

    // The question before the move: its title and message for the present choice.
    QString confirmationTitle() const;
    QString confirmationMessage() const;

protected:
private:
    QWidget *buildLeftPanel();
    void addQuickTargets(QVBoxLayout *column);
    QWidget *buildLeftContent();
    QWidget *buildBottomBar();
    QWidget *buildRightPanel();
    ClickableArea *quickTargetRow(OrganizerVM::QuickTarget target);
    void refresh();
    void organise();
    // Once the files have moved: tells what there is to tell, when the entry's write has ended.
    void takeOutcome(const OrganizerVM::Outcome &outcome);
    // What the move left to tell (files that stayed or were gone), with `note` when its
    // activity entry could not be written.
    void tellOutcome(const OrganizerVM::Outcome &outcome, const QString &note);
    void reveal(const QModelIndex &index);

    OrganizerVM *m_viewModel = nullptr;
    ProposalListModel *m_categoryModel = nullptr;
    FileListModel *m_fileModel = nullptr;
    ProposalRowDelegate *m_categoryDelegate = nullptr;
    FileRowDelegate *m_fileDelegate = nullptr;
    bool m_refreshing = false;

    QList<QPair<OrganizerVM::QuickTarget, ClickableArea *>> m_quickRows;
    QStackedWidget *m_leftContent = nullptr;
    QWidget *m_scanning = nullptr;
    QWidget *m_done = nullptr;
    QWidget *m_start = nullptr;
    QListView *m_categories = nullptr;
    QWidget *m_bottomBar = nullptr;
    QLabel *m_selectedCount = nullptr;
    QLabel *m_selectedSize = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_organise = nullptr;
    QPushButton *m_chooseFolder = nullptr;

    QStackedWidget *m_right = nullptr;
    QWidget *m_emptyRight = nullptr;
    QWidget *m_filePanel = nullptr;
    AppPlatform::SymbolView *m_categorySymbol = nullptr;
    ElidedLabel *m_categoryName = nullptr;
    ElidedLabel *m_categoryLine = nullptr;
    Panel *m_destination = nullptr;
    ElidedLabel *m_destinationText = nullptr;
    QPushButton *m_selectCategory = nullptr;
    QListView *m_files = nullptr;
};
