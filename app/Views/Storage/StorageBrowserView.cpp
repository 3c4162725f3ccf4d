#include "Views/Storage/StorageBrowserView.h"

#include "Components/BusyIndicator.h"
#include "Components/Card.h"
#include "Components/IntoView.h"
#include "Components/MenuButton.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/RowActionKeys.h"
#include "Components/StatePage.h"
#include "Components/Ui.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Views/Storage/BreakdownBar.h"
#include "Views/Storage/StorageChips.h"
#include "Views/Storage/StorageCrumbBar.h"
#include "Views/Storage/StorageLists.h"
#include "Views/Storage/StorageNodeListModel.h"
#include "Views/Storage/StorageNodeRowDelegate.h"
#include "Views/Storage/StorageShortcutBar.h"
#include "Views/Storage/TreemapView.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using Theme::Color;
using Theme::TextStyle;
using Mode = StorageBrowserVM::ViewMode;
using Order = StorageBrowserVM::SortOrder;

StorageBrowserView::StorageBrowserView(StorageBrowserVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_vm(viewModel)
    , m_nodeModel(new StorageNodeListModel(this))
    , m_nodeDelegate(new StorageNodeRowDelegate(m_nodeModel, this))
{
    m_vm->setParent(this);
    QScrollArea *page = nullptr;
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 20, &page);
    column->addWidget(makeHeader());
    m_shortcuts = new StorageShortcutBar;
    connect(m_shortcuts, &StorageShortcutBar::chosen, m_vm, [this](const QUrl &folder) { m_vm->navigate(folder); });
    column->addWidget(m_shortcuts);
    m_controlsRow = new QWidget;
    m_controlsRow->setObjectName(QStringLiteral("controlsRow"));
    auto *controlsLine = new QHBoxLayout(m_controlsRow);
    controlsLine->setContentsMargins(0, 0, 0, 0);
    controlsLine->addStretch(1);
    m_controlsRow->hide();
    column->addWidget(m_controlsRow);
    m_scanning = makeScanning();
    column->addWidget(m_scanning);
    m_prompt = makePrompt();
    column->addWidget(m_prompt);
    m_browse = makeBrowse();
    column->addWidget(m_browse);
    column->addStretch(1);
    // The lists are as tall as their rows: the page, not the list, scrolls to the row the keys
    // move to.
    Ui::keepCurrentRowInView(m_nodeList, page);
    Ui::keepCurrentRowInView(largestList(), page);

    connect(m_vm, &StorageBrowserVM::stackChanged, this, &StorageBrowserView::showLevel);
    connect(m_vm, &StorageBrowserVM::isScanningChanged, this, &StorageBrowserView::showState);
    connect(m_vm, &StorageBrowserVM::viewModeChanged, this, &StorageBrowserView::showMode);
    connect(m_vm, &StorageBrowserVM::sortOrderChanged, this, &StorageBrowserView::showSort);
    connect(m_vm, &StorageBrowserVM::trashFailed, this, [this](const QString &name, const QString &reason) {
        QMessageBox *notice = Ui::noticeBox(window(),
                                            tr("\"%1\" was not moved to the Trash.").arg(Platform::visibleText(name)),
                                            Platform::visibleText(reason));
        notice->setObjectName(QStringLiteral("trashFailed"));
        notice->open();
    });
    // The row asked about, before the move takes it off the list and the list's keys move up.
    connect(m_vm, &StorageBrowserVM::pendingDeleteChanged, this, [this] {
        auto *list = qobject_cast<QAbstractItemView *>(window()->focusWidget());
        if (m_vm->pendingDelete() && list && (list == m_nodeList || list == largestList())) {
            m_askedList = list;
            m_askedRow = list->currentIndex().row();
        }
    });
    connect(m_vm, &StorageBrowserVM::alreadyGone, this, [this](const QString &name) {
        QMessageBox *notice = Ui::noticeBox(window(), tr("\"%1\" was already gone").arg(Platform::visibleText(name)),
                                            tr("Another program moved it first, so nothing was moved to the Trash."));
        notice->setObjectName(QStringLiteral("alreadyGone"));
        notice->open();
    });
    // Up one level from anywhere on the screen, as Back does and only while Back is offered.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::AltModifier | Qt::Key_Up),
                                     QKeySequence(Qt::AltModifier | Qt::Key_Left)}) {
        auto *up = new QShortcut(keys, this);
        up->setContext(Qt::WidgetWithChildrenShortcut);
        connect(up, &QShortcut::activated, this, [this] {
            if (m_crumbBar->back()->isVisibleTo(this) && m_crumbBar->back()->isEnabled())
                goUp();
        });
    }
    showLevel();
    showMode();
    showSort();
    m_largestPage->showLargest();
    showState();
}

// The title row: the title over the summary, and on the trailing side the controls for the folder
// shown beside "Choose Folder". A window too narrow for one row keeps the controls on a row of
// their own below the shortcuts, over the level they act on (controlsRow): so that neither a
// blank band stands under the title before a folder is chosen, nor the shortcuts move once one
// is. Beside "Choose Folder" they take no height of their own, and their room goes to the
// summary while they are hidden.
QWidget *StorageBrowserView::makeHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("headerBar"));
    m_headerGrid = new QGridLayout(header);
    m_headerGrid->setContentsMargins(0, 0, 0, 0);
    m_headerGrid->setHorizontalSpacing(12);
    m_headerGrid->setVerticalSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    // A heading goes on to a second line rather than lose its end.
    m_title = Ui::wrappedLabel(tr("Storage Browser"), TextStyle::title2, 2, Color::label, QFont::Bold);
    m_title->setObjectName(QStringLiteral("title"));
    titles->addWidget(m_title);
    auto *summary = Ui::elidedLabel(QString(), TextStyle::subheadline, Qt::ElideMiddle, Color::secondaryLabel);
    summary->setObjectName(QStringLiteral("summary"));
    m_summary = summary;
    summary->installEventFilter(this);
    titles->addWidget(summary);
    titles->addStretch(1);
    m_headerGrid->addLayout(titles, 0, 0);
    m_headerGrid->setColumnStretch(0, 1);

    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(8);
    m_controls = makeControls();
    m_trailing->addWidget(m_controls);
    m_choose = Ui::button(tr("Choose Folder"), Ui::ButtonStyle::prominent, QStringLiteral("folder.badge.plus"));
    m_choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(m_choose, &QPushButton::clicked, m_vm, &StorageBrowserVM::pickFolder);
    m_trailing->addWidget(m_choose);
    m_headerGrid->addLayout(m_trailing, 0, 1, Qt::AlignTop | Qt::AlignRight);
    header->installEventFilter(this);
    m_header = header;
    return header;
}

// The controls beside "Choose Folder" where the row is wide enough for the whole title besides.
void StorageBrowserView::placeHeaderControls()
{
    const int oneRow = m_title->sizeHint().width() + m_headerGrid->horizontalSpacing() + m_controls->sideBySideWidth()
                       + m_trailing->spacing() + m_choose->sizeHint().width();
    const bool beside = m_header->width() >= oneRow;
    if (beside == m_controlsBeside)
        return;
    m_controlsBeside = beside;
    if (beside) {
        m_controlsRow->layout()->removeWidget(m_controls);
        m_trailing->insertWidget(0, m_controls);
    } else {
        m_trailing->removeWidget(m_controls);
        m_controlsRow->layout()->addWidget(m_controls);
    }
    showControlsRoom();
    // Tab reads the screen as it stands: "Choose Folder" after the controls beside it; where they
    // stand below the shortcuts, after the shortcuts and before the crumbs.
    QList<QWidget *> order;
    for (QAbstractButton *segment : m_modes->buttons())
        order << segment;
    order << m_sort << m_controls->findChild<QPushButton *>(QStringLiteral("organise"));
    if (beside)
        order.append(m_choose);
    else
        order.prepend(m_shortcuts->lastChip());
    Ui::chainTabOrder(order);
    m_crumbBar->chainAfter(tabBeforeCrumbs());
}

// Below the shortcuts, the controls keep their room while a folder is measured, so that nothing
// moves once it shows; before a folder is chosen the row takes none.
void StorageBrowserView::showControlsRoom()
{
    const bool held = !m_controlsBeside && m_vm->isScanning();
    QSizePolicy room = m_controls->sizePolicy();
    if (room.retainSizeWhenHidden() != held) {
        room.setRetainSizeWhenHidden(held);
        m_controls->setSizePolicy(room);
    }
    m_controlsRow->setVisible(!m_controlsBeside && (held || !m_controls->isHidden()));
}

QWidget *StorageBrowserView::tabBeforeCrumbs() const
{
    return m_controlsBeside ? m_shortcuts->lastChip()
                            : m_controls->findChild<QPushButton *>(QStringLiteral("organise"));
}

// The controls for the folder shown: how it is shown (one segmented control), its order (in the
// list) and Organise.
ReflowRow *StorageBrowserView::makeControls()
{
    // One under the other where a large desktop font leaves no room for them side by side.
    auto *controls = new ReflowRow(8, 8);
    controls->setObjectName(QStringLiteral("headerControls"));
    ReflowRow *row = controls;
    m_modes = new QButtonGroup(controls);
    m_modes->setExclusive(true);
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("viewPicker"));
    picker->setAccessibleName(tr("View"));
    picker->setFixedWidth(Theme::scaled(260));
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    const QList<Mode> modes = StorageBrowserVM::allViewModes();
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const Mode mode = modes.at(i);
        auto *segment = new QPushButton(StorageBrowserVM::rawValue(mode));
        segment->setObjectName(QStringLiteral("mode_") + StorageBrowserVM::rawValue(mode));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setFont(Theme::font(TextStyle::caption, QFont::Medium));
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        segment->setProperty("segmentPosition", i == 0 ? -1 : i == modes.size() - 1 ? 1 : 0);
        m_modes->addButton(segment, int(mode));
        segments->addWidget(segment, 1);
    }
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { m_vm->setViewMode(Mode(id)); });
    row->addWidget(picker);

    m_sort = new MenuButton;
    m_sort->setObjectName(QStringLiteral("sortMenu"));
    m_sort->setFont(Theme::font(TextStyle::subheadline));
    m_sort->setIcon(AppPlatform::Symbols::icon(QStringLiteral("arrow.up.arrow.down"), Theme::color(Color::label), 14));
    auto *menu = new QMenu(m_sort);
    auto *orders = new QActionGroup(menu);
    for (Order order : StorageBrowserVM::allSortOrders()) {
        QAction *action = menu->addAction(StorageBrowserVM::rawValue(order));
        action->setCheckable(true);
        action->setData(int(order));
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, order] { m_vm->setSortOrder(order); });
    }
    m_sort->setMenu(menu);
    // As wide as its widest label, and keeping its room in the modes that hide it: the picker
    // beside it stays where it is whatever the order or the mode.
    int widest = 0;
    for (Order order : StorageBrowserVM::allSortOrders()) {
        m_sort->setText(sortLabel(order));
        widest = std::max(widest, m_sort->sizeHint().width());
    }
    m_sort->setFixedWidth(widest);
    QSizePolicy keepRoom = m_sort->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_sort->setSizePolicy(keepRoom);
    row->addWidget(m_sort);

    auto *organise = Ui::button(tr("Organise"), Ui::ButtonStyle::bordered, QStringLiteral("folder.badge.gearshape"));
    organise->setObjectName(QStringLiteral("organise"));
    organise->setToolTip(tr("Open this folder in Smart Organizer"));
    connect(organise, &QPushButton::clicked, this, [this] {
        if (const std::optional<QUrl> url = m_vm->currentURL())
            m_vm->organiseCurrentFolder(*url);
    });
    row->addWidget(organise);
    return controls;
}

QWidget *StorageBrowserView::makeScanning()
{
    auto *panel = new Card(0.6, Card::Edge::none);
    panel->setObjectName(QStringLiteral("scanningView"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(new BusyIndicator(18));
    row->addWidget(Ui::label(tr("Calculating folder sizes…"), TextStyle::subheadline, Color::secondaryLabel));
    row->addStretch(1);
    return panel;
}

QWidget *StorageBrowserView::makePrompt()
{
    auto *prompt = new StatePage(16, StatePage::Placement::top);
    prompt->setObjectName(QStringLiteral("pickPrompt"));
    prompt->setMargins(QMargins(48, 48, 48, 48));
    prompt->addCentred(
        Ui::symbol(QStringLiteral("folder.badge.magnifyingglass"), 48, Theme::color(Color::secondaryLabel, 0.4)));
    auto *title = Ui::label(tr("Choose a Folder to Explore"), TextStyle::title3, Color::label, QFont::DemiBold);
    // Wrapped rather than wider than a narrow page under a large desktop font.
    prompt->addLine(title);
    auto *message = Ui::label(tr("Use the shortcuts above or \"Choose Folder\" to browse any location on your Mac."),
                              TextStyle::subheadline, Color::secondaryLabel);
    message->setAlignment(Qt::AlignHCenter);
    Ui::fitWrapped(message, 340);
    prompt->addCentred(message);
    auto *choose = Ui::button(tr("Choose Folder"), Ui::ButtonStyle::prominent, QStringLiteral("folder.badge.plus"));
    choose->setObjectName(QStringLiteral("promptChooseFolder"));
    connect(choose, &QPushButton::clicked, m_vm, &StorageBrowserVM::pickFolder);
    prompt->addCentred(choose);
    return prompt;
}

QWidget *StorageBrowserView::makeBrowse()
{
    auto *browse = new QWidget;
    browse->setObjectName(QStringLiteral("browse"));
    auto *col = new QVBoxLayout(browse);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);

    m_crumbBar = new StorageCrumbBar;
    connect(m_crumbBar, &StorageCrumbBar::levelChosen, this, &StorageBrowserView::goToLevel);
    connect(m_crumbBar, &StorageCrumbBar::backPressed, this, &StorageBrowserView::goUp);
    col->addWidget(m_crumbBar);

    m_breakdown = new BreakdownBar;
    col->addWidget(m_breakdown);

    // List mode: the children in one item view on a card.
    m_listPanel = new Card;
    m_listPanel->setObjectName(QStringLiteral("nodeListCard"));
    auto *listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 2, 0, 2);
    m_nodeList = StorageLists::rowList(QStringLiteral("nodeList"));
    m_nodeList->setModel(m_nodeModel);
    m_nodeList->setItemDelegate(m_nodeDelegate);
    listLayout->addWidget(m_nodeList);
    m_emptyLevel =
        Ui::label(tr("This folder is empty or cannot be read."), TextStyle::subheadline, Color::secondaryLabel);
    m_emptyLevel->setObjectName(QStringLiteral("emptyLevel"));
    m_emptyLevel->setContentsMargins(20, 20, 20, 20);
    listLayout->addWidget(m_emptyLevel);
    col->addWidget(m_listPanel);
    connect(m_nodeDelegate, &RowDelegate::buttonClicked, this, &StorageBrowserView::onNodeButton);
    // A left click on a row steps in, through the delegate alone: the list's own activation would
    // step in a second time, and on desktops where one click activates, a right click too. The
    // keyboard steps in with Return (eventFilter).
    connect(m_nodeDelegate, &SymbolRowDelegate::rowClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || index.row() >= m_nodeModel->rowCount())
            return;
        m_nodeList->setCurrentIndex(index);
        if (m_nodeModel->rowAt(index.row()).isDirectory)
            stepByClick(m_nodeModel->rowAt(index.row()));
    });
    m_nodeList->installEventFilter(this);
    new RowActionKeys(m_nodeList, m_nodeDelegate, StorageNodeRowDelegate::trashButton());
    // One move to the Trash at a time: the rows offer no other while it runs.
    connect(m_vm, &StorageBrowserVM::isMovingChanged, m_nodeList, [this] {
        m_nodeDelegate->setButtonEnabled(StorageNodeRowDelegate::trashButton(), !m_vm->isMoving());
        m_nodeList->viewport()->update();
    });

    m_treemap = new TreemapView;
    m_treemap->setObjectName(QStringLiteral("treemap"));
    connect(m_treemap, &TreemapView::folderClicked, this, &StorageBrowserView::stepByClick);
    col->addWidget(m_treemap);

    m_largestPage = new LargestFilesPanel(m_vm);
    col->addWidget(m_largestPage);
    return browse;
}

void StorageBrowserView::stepInto(const QModelIndex &index)
{
    if (index.isValid() && index.row() < m_nodeModel->rowCount() && m_nodeModel->rowAt(index.row()).isDirectory) {
        m_keysAfterStep = true;
        m_vm->drillIn(m_nodeModel->rowAt(index.row()));
    }
}

// The second click of a double-click lands on the level the first one opened, on whatever row or
// tile is now under the pointer: it is no step of its own.
void StorageBrowserView::stepByClick(const FolderSizeNode &node)
{
    if (m_stepClick.isValid() && m_stepClick.elapsed() < QApplication::doubleClickInterval()
        && m_vm->currentURL() != m_stepFrom)
        return;
    m_stepClick.start();
    m_stepFrom = m_vm->currentURL();
    m_keysAfterStep = true;
    m_vm->drillIn(node);
}

// A folder's name keeps its start and its end on one line. The sentence shown before a folder
// is chosen wraps where it does not fit (a large desktop font), never losing its middle; on one
// line where it fits, so that the page below stands where it will once a folder is chosen.
void StorageBrowserView::fitSummary()
{
    if (m_vm->currentURL()) {
        m_summary->setFit(Qt::ElideMiddle, 1);
        return;
    }
    const bool fits = m_summary->fontMetrics().horizontalAdvance(m_summary->text()) < m_summary->contentsRect().width();
    m_summary->setFit(Qt::ElideRight, fits ? 1 : 3);
}

bool StorageBrowserView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::Resize)
        placeHeaderControls();
    if (watched == m_summary && event->type() == QEvent::Resize)
        fitSummary();
    if (watched == m_nodeList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            stepInto(m_nodeList->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StorageBrowserView::onNodeButton(const QModelIndex &index, const QString &name)
{
    if (!index.isValid() || index.row() >= m_nodeModel->rowCount())
        return;
    const FolderSizeNode node = m_nodeModel->rowAt(index.row());
    if (name == StorageNodeRowDelegate::addButton() && node.isDirectory)
        m_vm->addToBackup(node.url);
    else if (name == StorageNodeRowDelegate::organiseButton() && node.isDirectory)
        m_vm->organiseCurrentFolder(node.url);
    else if (name == StorageNodeRowDelegate::revealButton())
        m_vm->reveal(node.url, this);
    else if (name == StorageNodeRowDelegate::trashButton())
        m_vm->trash(node, window());
}

// Which part stands below the shortcuts: the measuring, the prompt, or the level.
void StorageBrowserView::showState()
{
    const bool scanning = m_vm->isScanning();
    const bool empty = m_vm->stack().isEmpty();
    // A list hidden while a level is measured (a step in, the level again after a move) gives
    // up its keys: they wait on the screen, rather than going on to whatever follows in the
    // window, and come back to the list once the level shows — on the first row of a new level,
    // else on the row that took the place of the one they were on. The keys are the window's
    // even while another window has them: a window manager gives the window back its keys only
    // after the question asked before a move has closed, often once the level shows again.
    if (scanning && m_browse->isVisible()) {
        auto *list = qobject_cast<QAbstractItemView *>(window()->focusWidget());
        if (list && (list == m_nodeList || list == largestList())) {
            m_keysBack = list;
            m_keysBackRow = m_keysAfterStep       ? 0
                            : list == m_askedList ? std::max(0, m_askedRow)
                                                  : std::max(0, list->currentIndex().row());
            setFocus(Qt::OtherFocusReason);
        }
        m_askedList.clear();
    }
    m_scanning->setVisible(scanning);
    m_prompt->setVisible(!scanning && empty);
    m_browse->setVisible(!scanning && !empty);
    m_controls->setVisible(!empty);
    showControlsRoom();
    if (scanning)
        return;
    m_keysAfterStep = false;
    if (m_keysBack && window()->focusWidget() == this && m_browse->isVisible() && m_keysBack->isVisible()) {
        QAbstractItemView *list = m_keysBack;
        m_keysBack.clear();
        list->setFocus(Qt::OtherFocusReason);
        if (const int rows = list->model()->rowCount(); rows > 0)
            list->setCurrentIndex(list->model()->index(std::min(m_keysBackRow, rows - 1), 0));
        // The page was as short as the measuring while it lasted: the row comes back into view.
        IntoView::showSettled(list);
    }
}

void StorageBrowserView::showLevel()
{
    const std::optional<QUrl> current = m_vm->currentURL();
    if (!current) {
        m_summary->setText(tr("Navigate any folder to see what's taking up space."));
    } else {
        const QString name = Platform::lastPathComponent(Platform::withoutTrailingSlashes(current->toLocalFile()));
        m_summary->setText(tr("%1 in %2").arg(Platform::formatByteCount(m_vm->currentTotal()), name));
    }
    fitSummary();
    m_summary->setToolTip(current ? Ui::plainToolTip(current->toLocalFile()) : QString());
    const QList<FolderSizeNode> nodes = m_vm->currentNodes();
    const qint64 total = m_vm->currentTotal();
    m_breakdown->setNodes(nodes);
    m_treemap->setNodes(nodes, total);
    m_nodeModel->setLevel(m_vm->sortedNodes(), total);
    m_nodeList->setVisible(!nodes.isEmpty());
    m_emptyLevel->setVisible(nodes.isEmpty());
    StorageLists::fitHeight(m_nodeList);
    showCrumbs();
    m_shortcuts->showCurrent(current);
    showState();
    // The header's largest-files title names the folder.
    m_largestPage->showLargest();
}

// One level up: the list then stands on the folder just left, so that the keys go on from it.
void StorageBrowserView::goUp()
{
    goToLevel(int(m_vm->stack().size()) - 2);
}

void StorageBrowserView::goToLevel(int level)
{
    const QList<StorageLevel> &stack = m_vm->stack();
    if (level < 0 || level >= stack.size() - 1)
        return;
    const QUrl left = stack.at(level + 1).url;
    m_vm->goToLevel(level);
    if (m_vm->viewMode() != Mode::list)
        return;
    for (int row = 0; row < m_nodeModel->rowCount(); ++row)
        if (m_nodeModel->rowAt(row).url == left)
            m_nodeList->setCurrentIndex(m_nodeModel->index(row, 0));
}

// The content of the mode shown, for the keys that leave a crumb behind.
QWidget *StorageBrowserView::modeContent() const
{
    switch (m_vm->viewMode()) {
    case Mode::list:
        return m_nodeList->isVisibleTo(m_listPanel) ? static_cast<QWidget *>(m_nodeList) : m_crumbBar->back();
    case Mode::treemap:
        return m_crumbBar->back(); // the tiles take no keys
    case Mode::largest:
        return largestList()->isVisibleTo(m_largestPage) ? static_cast<QWidget *>(largestList()) : m_crumbBar->back();
    }
    return m_crumbBar->back();
}

QList<QWidget *> StorageBrowserView::crumbs() const
{
    return m_crumbBar->crumbs();
}

void StorageBrowserView::showCrumbs()
{
    m_crumbBar->showStack(m_vm->stack(), modeContent(), tabBeforeCrumbs());
}

void StorageBrowserView::showMode()
{
    const Mode mode = m_vm->viewMode();
    if (QAbstractButton *segment = m_modes->button(int(mode)))
        segment->setChecked(true);
    for (QAbstractButton *b : m_modes->buttons())
        StorageChips::styleSegment(b, b->isChecked());
    m_listPanel->setVisible(mode == Mode::list);
    m_treemap->setVisible(mode == Mode::treemap);
    m_largestPage->setVisible(mode == Mode::largest);
    m_sort->setVisible(mode == Mode::list);
}

void StorageBrowserView::showSort()
{
    const Order order = m_vm->sortOrder();
    m_sort->setText(sortLabel(order));
    for (QAction *action : m_sort->menu()->actions())
        action->setChecked(Order(action->data().toInt()) == order);
    m_nodeModel->setLevel(m_vm->sortedNodes(), m_vm->currentTotal());
}

QString StorageBrowserView::sortLabel(StorageBrowserVM::SortOrder order)
{
    return tr("Sort: %1").arg(StorageBrowserVM::rawValue(order));
}
