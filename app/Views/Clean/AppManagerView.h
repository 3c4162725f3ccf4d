#pragma once

#include "Models/AppInfo.h"
#include "Views/Clean/AppList.h"

#include <QWidget>

#include <optional>

class AppDetailPanel;
class AppListModel;
class AppManagerVM;
class AppRowDelegate;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The application manager: the scanned applications, least used first, narrowed by usage
// category and name and put in one of four orders, beside the detail panel of the one picked.
// The applications live in AppState; the screen's own choices start afresh with each screen.
class AppManagerView : public QWidget
{
    Q_OBJECT

public:
    using SortOption = AppList::SortOption;

    // Takes `viewModel` over.
    explicit AppManagerView(AppManagerVM *viewModel, QWidget *parent = nullptr);

    AppManagerVM *viewModel() const { return m_viewModel; }
    QListView *listView() const { return m_list; }
    // The panel of the selected application; null while none is selected.
    AppDetailPanel *detailPanel() const { return m_panel; }

protected:
private:
    QWidget *listHeader();
    QWidget *filterBar();
    QWidget *scanningPlaceholder();
    QWidget *emptyState();
    QWidget *listPage();
    QWidget *noSelectionView();

    void showContent();
    void showCount();
    void showList();
    void showFilter();
    void showSelection();
    void showDetail();
    void showRemoving();
    void selectionChangedByUser();

    AppManagerVM *m_viewModel;
    AppListModel *m_model;
    AppRowDelegate *m_delegate;
    QLabel *m_count = nullptr;
    QPushButton *m_rescan = nullptr;
    QToolButton *m_sortMenu = nullptr;
    QComboBox *m_filter = nullptr;
    QPushButton *m_clearFilter = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_scanningPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QWidget *m_listPage = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QVBoxLayout *m_detailColumn = nullptr;
    QWidget *m_hint = nullptr;
    AppDetailPanel *m_panel = nullptr;
    // Set while the screen itself changes the list's rows or selection: the list's selection
    // then follows the view model, never the other way round.
    bool m_syncing = false;
};
