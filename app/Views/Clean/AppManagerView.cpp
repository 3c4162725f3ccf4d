/*
 * Builds the manager screen: a splitter with a list column and a detail column. The list column
 * stacks a heading with count, sort menu and rescan button, a category filter, and a stack of
 * scanning, empty and list pages. The detail column holds either the hint or one AppDetailPanel.
 * The view owns its view model and passes user input into it. The view model's signals drive
 * showContent, showList, showFilter and showDetail, which read its state back. m_syncing marks
 * selection changes the view makes itself, so selectionChangedByUser does not feed them back.
 */
#include "Views/Clean/AppManagerView.h"

#include "Components/BusyIndicator.h"
#include "Components/FocusRing.h"
#include "Components/SplitOpening.h"
#include "Components/StatePage.h"
#include "Components/StyledListView.h"
#include "Components/Ui.h"
#include "Views/Clean/AppDetailPanel.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/AppListModel.h"
#include "Views/Clean/AppManagerVM.h"
#include "Views/Clean/AppRowDelegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using Theme::Color;
using Theme::TextStyle;

namespace {

// The list column's preferred width; narrower (down to its minimum) only where the detail column
// would otherwise lack the room its panel needs.
constexpr int kListWidth = 300;
constexpr int kListMinimumWidth = 280;
// width() minus kDetailRoom is the widest list that still leaves the details their room; for
// example, a 900 px window gives 540, which is then clamped.
constexpr int kDetailRoom = 360;
// The least the details keep before the list gives up its usual smallest width, down to what
// its heading needs: a large desktop font in a narrow window.
constexpr int kDetailFloor = 300;

// A placeholder: its items stacked in the middle of the space it is given.
QWidget *centredPage(const QString &name, int margin, int spacing, const QList<QWidget *> &items)
{
    auto *page = new StatePage(spacing);
    page->setObjectName(name);
    page->setMargins(QMargins(margin, margin, margin, margin));
    // Items stack top to bottom in the order given.
    for (QWidget *item : items)
        page->addCentred(item);
    return page;
}

}

AppManagerView::AppManagerView(AppManagerVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new AppListModel(this))
    , m_delegate(new AppRowDelegate(this))
{
    // The view takes ownership of the view model, so both are deleted together.
    m_viewModel->setParent(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("appManagerSplit"));
    // Neither column can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    outer->addWidget(split);

    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("appListColumn"));
    // The larger of 340 and its scaled value, so a larger desktop font widens the cap and a
    // smaller one never narrows it below 340.
    left->setMaximumWidth(qMax(340, Theme::scaled(340)));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    QWidget *heading = listHeader();
    const int headingWidth = heading->minimumSizeHint().width();
    // The smaller of 280 and the heading's own need: a heading needing 200 lets the column shrink
    // to 200, while one needing 320 still stops at 280.
    left->setMinimumWidth(qMin(kListMinimumWidth, headingWidth));
    leftColumn->addWidget(heading);
    leftColumn->addWidget(Ui::divider());
    leftColumn->addWidget(filterBar());
    leftColumn->addWidget(Ui::divider());
    // showContent switches pages by widget, not by index, so this order only decides which page
    // shows before the first switch.
    m_content = new QStackedWidget;
    m_scanningPage = scanningPlaceholder();
    m_emptyPage = emptyState();
    m_listPage = listPage();
    m_content->addWidget(m_scanningPage);
    m_content->addWidget(m_emptyPage);
    m_content->addWidget(m_listPage);
    leftColumn->addWidget(m_content, 1);
    split->addWidget(left);

    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("appDetailColumn"));
    m_detailColumn = new QVBoxLayout(right);
    m_detailColumn->setContentsMargins(0, 0, 0, 0);
    m_hint = noSelectionView();
    m_detailColumn->addWidget(m_hint);
    split->addWidget(right);
    // Window resizes go to the detail column; the list keeps its width.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({kListWidth, 10000});
    // Under a larger desktop font the list opens wider, as far as its text grew, while the
    // details keep their room; in a narrow window it grows narrower first, down to its heading,
    // so that the details' figures are never cut.
    new SplitOpening(this, split, [this, headingWidth](int) -> std::optional<int> {
        // Both clamps need low not above high: the floor's low end is at most 280, and the floor
        // itself is at most 280, below the upper bound of at least 300. For a heading of 250: a
        // 900 px window gives floor 280 and list width clamp(540, 280, 300) = 300; a 600 px window
        // gives floor 280 and list width 280; a 520 px window gives floor 250 and list width 250.
        const int floor = std::clamp(width() - kDetailFloor, qMin(headingWidth, kListMinimumWidth), kListMinimumWidth);
        return std::clamp(width() - kDetailRoom, floor, qMax(kListWidth, Theme::scaled(kListWidth)));
    });

    connect(m_viewModel, &AppManagerVM::scanChanged, this, &AppManagerView::showContent);
    connect(m_viewModel, &AppManagerVM::filteredAppsChanged, this, &AppManagerView::showList);
    connect(m_viewModel, &AppManagerVM::filterCategoryChanged, this, &AppManagerView::showFilter);
    connect(m_viewModel, &AppManagerVM::selectedAppChanged, this, &AppManagerView::showDetail);
    // Setting text only when it differs avoids a needless textChanged round trip and keeps the
    // cursor where the user is typing.
    connect(m_viewModel, &AppManagerVM::searchTextChanged, this, [this] {
        if (m_search->text() != m_viewModel->searchText())
            m_search->setText(m_viewModel->searchText());
    });
    // m_list exists only once listPage() has run above, so this connection must come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AppManagerView::selectionChangedByUser);
    // Brings the widgets in line with the view model's current state. showContent counts rows
    // before any are set, and showList then counts again with the filtered rows.
    showContent();
    showList();
    showFilter();
}

QWidget *AppManagerView::listHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(6);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Ui::label(tr("App Manager"), TextStyle::headline, Color::label, QFont::DemiBold));
    m_count = Ui::label(QString(), TextStyle::caption, Color::secondaryLabel);
    m_count->setObjectName(QStringLiteral("appCount"));
    titles->addWidget(m_count);
    row->addLayout(titles);
    row->addStretch(1);

    m_sortMenu = new QToolButton;
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setAutoRaise(true);
    m_sortMenu->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu->setIcon(
        AppPlatform::Symbols::icon(QStringLiteral("arrow.up.arrow.down"), Theme::color(Color::secondaryLabel), 14));
    m_sortMenu->setProperty("symbolName", QStringLiteral("arrow.up.arrow.down"));
    m_sortMenu->setFixedWidth(28);
    m_sortMenu->setToolTip(tr("Sort apps"));
    // Hides the drop-down arrow so the button shows only its symbol.
    m_sortMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(m_sortMenu);
    for (SortOption option : AppList::allSortOptions()) {
        QAction *action = menu->addAction(AppList::rawValue(option));
        // Each action captures its own option. The view model is the connection's context, so the
        // connection ends with it.
        connect(action, &QAction::triggered, m_viewModel, [this, option] { m_viewModel->setSortBy(option); });
    }
    m_sortMenu->setMenu(menu);
    new FocusRing(m_sortMenu);
    row->addWidget(m_sortMenu);

    m_rescan = Ui::symbolButton(QStringLiteral("arrow.clockwise"), 14, Theme::color(Color::accent));
    m_rescan->setObjectName(QStringLiteral("rescanApps"));
    connect(m_rescan, &QPushButton::clicked, m_viewModel, &AppManagerVM::scanApps);
    row->addWidget(m_rescan);
    return header;
}

QWidget *AppManagerView::filterBar()
{
    auto *bar = Ui::panel(Theme::color(Color::controlBackground, 0.5), 0);
    bar->setObjectName(QStringLiteral("filterBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(
        Ui::symbol(QStringLiteral("line.3.horizontal.decrease.circle"), 13, Theme::color(Color::secondaryLabel)));
    m_filter = new QComboBox;
    m_filter->setObjectName(QStringLiteral("categoryFilter"));
    m_filter->setAccessibleName(tr("Filter"));
    // -1 stands for every category; the activated handler and showFilter both read a negative
    // value as no filter.
    m_filter->addItem(tr("All Apps"), -1);
    // The separator sits at index 1, between "All Apps" and the categories.
    m_filter->insertSeparator(1);
    for (AppInfo::UsageCategory category : AppList::filterChoiceOrder())
        m_filter->addItem(AppInfo::rawValue(category), int(category));
    // activated fires only on the user's choice, not on showFilter's setCurrentIndex, so syncing
    // the box from the view model never sets the filter again.
    connect(m_filter, &QComboBox::activated, this, [this](int index) {
        const int value = m_filter->itemData(index).toInt();
        m_viewModel->setFilterCategory(value < 0 ? std::nullopt
                                                 : std::optional(static_cast<AppInfo::UsageCategory>(value)));
    });
    new FocusRing(m_filter, 4);
    row->addWidget(m_filter, 1);
    m_clearFilter = Ui::symbolButton(QStringLiteral("xmark.circle.fill"), 13, Theme::color(Color::secondaryLabel));
    m_clearFilter->setObjectName(QStringLiteral("clearFilter"));
    m_clearFilter->setToolTip(tr("Clear filter"));
    connect(m_clearFilter, &QPushButton::clicked, this, [this] { m_viewModel->setFilterCategory(std::nullopt); });
    row->addWidget(m_clearFilter);
    return bar;
}

QWidget *AppManagerView::scanningPlaceholder()
{
    auto *title = Ui::label(tr("Scanning applications…"), TextStyle::subheadline, Color::secondaryLabel);
    auto *note = Ui::label(tr("Reading Spotlight metadata"), TextStyle::caption, Color::secondaryLabel);
    // Dims the note below the title's colour.
    Ui::setLabelColor(note, Theme::color(Color::secondaryLabel, 0.7));
    return centredPage(QStringLiteral("scanningPlaceholder"), 32, 12, {new BusyIndicator(24), title, note});
}

QWidget *AppManagerView::emptyState()
{
    auto *scan = Ui::button(tr("Scan Now"), Ui::ButtonStyle::prominent);
    scan->setObjectName(QStringLiteral("scanNow"));
    // Both this button and the heading's rescan button start the same scan.
    connect(scan, &QPushButton::clicked, m_viewModel, &AppManagerVM::scanApps);
    m_emptyTitle = Ui::label(QString(), TextStyle::subheadline, Color::label, QFont::Medium);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    // Where the list gives way to the details, its sentence goes on to a second line rather than
    // be cut.
    m_emptyTitle->setWordWrap(true);
    return centredPage(QStringLiteral("emptyState"), 32, 16,
                       {Ui::symbol(QStringLiteral("app.badge.checkmark"), 40, Theme::color(Color::secondaryLabel, 0.4)),
                        m_emptyTitle, scan});
}

QWidget *AppManagerView::listPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("appListPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchApps"));
    m_search->setPlaceholderText(tr("Search apps"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppPlatform::Symbols::icon(QStringLiteral("magnifyingglass"),
                                                   Theme::color(Color::secondaryLabel), 12),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, m_viewModel, &AppManagerVM::setSearchText);
    new FocusRing(m_search, 4);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 8, 10, 6);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_list = new StyledListView(QStringLiteral("appList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // All rows share one height, so the view does not have to measure each row.
    m_list->setUniformItemSizes(true);
    // At most one row is selected, which selectionChangedByUser relies on when it takes the first
    // selected index.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    column->addWidget(m_list, 1);
    return page;
}

QWidget *AppManagerView::noSelectionView()
{
    return centredPage(QStringLiteral("noSelectionView"), 0, 12,
                       {Ui::symbol(QStringLiteral("arrow.left.circle"), 40, Theme::color(Color::secondaryLabel, 0.3)),
                        Ui::label(tr("Select an app to see details"), TextStyle::subheadline, Color::secondaryLabel)});
}

void AppManagerView::showContent()
{
    const bool scanning = m_viewModel->isScanning();
    // Scanning takes precedence: the scanning page shows even while an earlier scan's applications
    // are still listed.
    if (scanning)
        m_content->setCurrentWidget(m_scanningPage);
    else if (m_viewModel->appCount() == 0)
        m_content->setCurrentWidget(m_emptyPage);
    else
        m_content->setCurrentWidget(m_listPage);
    // A scan that ran and left nothing to list (it found none, or the last one has gone since).
    m_emptyTitle->setText(m_viewModel->hasScanned() ? tr("No apps found") : tr("No apps scanned yet"));
    // While scanning, the button shows the stop symbol, but showRemoving disables it for as long
    // as the scan runs.
    const QString symbol = scanning ? QStringLiteral("stop.circle") : QStringLiteral("arrow.clockwise");
    m_rescan->setIcon(AppPlatform::Symbols::icon(symbol, Theme::color(Color::accent), 14));
    m_rescan->setProperty("symbolName", symbol);
    m_rescan->setToolTip(scanning ? tr("Scanning…") : tr("Re-scan apps"));
    // The rescan button's state depends on scanning as well as removal, so it is worked out again
    // here.
    showRemoving();
    showCount();
}

void AppManagerView::showCount()
{
    const qsizetype total = m_viewModel->appCount();
    // Shows filtered rows against all scanned ones, e.g. a search keeping 8 of 120 applications
    // reads "8 of 120 apps". It is hidden when nothing was scanned.
    m_count->setVisible(total > 0);
    m_count->setText(tr("%1 of %2 apps").arg(m_model->rowCount()).arg(total));
}

void AppManagerView::showList()
{
    // Selection signals raised while the rows are replaced are ignored, so a filter that hides the
    // selected row does not clear the view model's selection.
    m_syncing = true;
    m_model->setRows(m_viewModel->filteredApps());
    m_syncing = false;
    // The selected row is marked again if the selected application is still among the rows.
    showSelection();
    showCount();
}

void AppManagerView::showFilter()
{
    const std::optional<AppInfo::UsageCategory> &category = m_viewModel->filterCategory();
    // No filter is looked up as -1, the "All Apps" entry. The index is set only when it differs,
    // and because activated does not fire for it, the view model is not written back.
    const int index = m_filter->findData(category ? int(*category) : -1);
    if (index >= 0 && index != m_filter->currentIndex())
        m_filter->setCurrentIndex(index);
    m_clearFilter->setVisible(category.has_value());
}

// The list marks the selected application when it shows it; a row hidden by the filter or the
// search leaves the selection as it is.
void AppManagerView::showSelection()
{
    m_syncing = true;
    const std::optional<AppInfo> &selected = m_viewModel->selectedApp();
    // Looks the selected application up by its id string, the key the model keeps its rows by.
    const std::optional<int> row = selected ? m_model->rowOf(selected->id().toString()) : std::nullopt;
    if (row) {
        const QModelIndex index = m_model->index(*row);
        // ClearAndSelect moves the current index and makes that row the only selected one.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        m_list->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void AppManagerView::selectionChangedByUser()
{
    if (m_syncing)
        return;
    const QModelIndexList chosen = m_list->selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) {
        m_viewModel->setSelectedApp(std::nullopt);
        return;
    }
    // The application is read from the model's row at that moment, so the view model gets the same
    // record the list shows.
    m_viewModel->setSelectedApp(m_model->rowAt(chosen.first().row()));
}

void AppManagerView::showDetail()
{
    // A panel belongs to one application: another application gets a new panel, so its
    // leftovers, store details and question start afresh. The old one may be running the very
    // click that removed its application, so it goes once control is back in the event loop.
    if (m_panel) {
        // The old panel is hidden and taken out of the layout at once so the new one takes its
        // place now; only its deletion waits. Clearing m_panel stops showRemoving from reading it.
        m_panel->hide();
        m_detailColumn->removeWidget(m_panel);
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    const std::optional<AppInfo> &selected = m_viewModel->selectedApp();
    m_hint->setVisible(!selected);
    if (selected) {
        // The panel gets a fresh detail view model, and its callback captures the view model
        // pointer rather than this.
        m_panel = new AppDetailPanel(m_viewModel->detailFor(*selected),
                                     [vm = m_viewModel](const AppInfo &removed) { vm->handleRemoved(removed); });
        // Every change in the panel's removal state re-runs showRemoving.
        connect(m_panel->viewModel(), &AppDetailVM::isRemovingChanged, this, &AppManagerView::showRemoving);
        m_detailColumn->addWidget(m_panel);
    }
    // Keeps the list's marked row in step when the selection changed from the view model, such as
    // after handleRemoved clears it.
    showSelection();
    showRemoving();
}

// While the panel's removal runs, no other application is picked nor the list scanned again:
// the panel, which tells the removal and takes the application off the list, stays.
void AppManagerView::showRemoving()
{
    // Without a panel nothing is being removed.
    const bool removing = m_panel && m_panel->viewModel()->isRemoving();
    m_rescan->setEnabled(!m_viewModel->isScanning() && !removing);
    m_list->setEnabled(!removing);
}
