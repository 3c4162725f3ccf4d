#include "Views/Clean/JunkCleanerView.h"

#include "Components/BusyIndicator.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/SplitOpening.h"
#include "Components/StatePage.h"
#include "Components/StyledListView.h"
#include "Components/StyledSplitter.h"
#include "Components/Ui.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Views/Clean/JunkCategoryListModel.h"
#include "Views/Clean/JunkCategoryRowDelegate.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkItemPanel.h"
#include "Views/Clean/JunkLook.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kLeftMinimum = 260;
constexpr int kLeftIdeal = 280;
constexpr int kLeftMaximum = 320;
// What the items beside the categories keep before the categories take more than their ideal.
constexpr int kItemsComfortable = 480;
}

JunkCleanerView::JunkCleanerView(JunkCleanerVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new JunkCategoryListModel(m_viewModel, this))
    , m_delegate(new JunkCategoryRowDelegate(this))
{
    m_viewModel->setParent(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *split = new StyledSplitter;
    split->setObjectName(QStringLiteral("junkSplit"));
    split->addWidget(makeLeftPane());
    m_itemPanel = new JunkItemPanel(m_viewModel);
    m_itemPanel->setMinimumWidth(300);
    split->addWidget(m_itemPanel);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({kLeftIdeal, 10000});
    outer->addWidget(split);
    // Under a larger desktop font the categories open wider, as far as their text grew, while
    // the items beside them keep room for their names, paths and sizes; at the usual font, or in
    // a narrow window, they open at their ideal width.
    new SplitOpening(this, split, [](int room) -> std::optional<int> {
        const int grown = Theme::scaled(kLeftIdeal);
        if (grown <= kLeftIdeal)
            return std::nullopt;
        return std::clamp(room - kItemsComfortable, kLeftIdeal, grown);
    });

    connect(m_delegate, &CheckableRowDelegate::checkToggled, this,
            [this](const QModelIndex &index) { m_viewModel->toggleAll(m_model->rowAt(index.row())); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Only the user's choice counts: the list moving its current row because rows left it
                // must not overrule the view model's choice of the category shown next.
                if (current.isValid() && !m_syncingList)
                    m_viewModel->setSelectedCategoryID(current.data(JunkCategoryListModel::IdRole).toString());
            });
    connect(m_viewModel, &JunkCleanerVM::isScanningChanged, this, &JunkCleanerView::showContent);
    connect(m_viewModel, &JunkCleanerVM::categoriesChanged, this, &JunkCleanerView::showCategories);
    connect(m_viewModel, &JunkCleanerVM::selectedCategoryIDChanged, this, &JunkCleanerView::showHighlight);
    connect(m_viewModel, &JunkCleanerVM::selectedItemIDsChanged, this, [this] {
        m_model->ticksChanged();
        showSelection();
    });
    connect(m_viewModel, &JunkCleanerVM::notMovedCountChanged, this, &JunkCleanerView::showSelection);
    connect(m_viewModel, &JunkCleanerVM::goneCountChanged, this, &JunkCleanerView::showSelection);
    connect(m_viewModel, &JunkCleanerVM::recordNoteChanged, this, &JunkCleanerView::showSelection);
    connect(m_viewModel, &JunkCleanerVM::isMovingChanged, this, &JunkCleanerView::showSelection);
    showCategories();
}

QWidget *JunkCleanerView::makeLeftPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("junkCategories"));
    pane->setMinimumWidth(kLeftMinimum);
    pane->setMaximumWidth(Theme::scaled(kLeftMaximum));
    pane->setAutoFillBackground(true);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, Theme::color(Color::controlBackground));
    pane->setPalette(palette);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 14);
    header->setSpacing(8);
    header->addWidget(Ui::symbol(QStringLiteral("trash.fill"), 16, Theme::color(Color::orange)));
    header->addWidget(Ui::label(tr("Junk Cleaner"), TextStyle::headline, Color::label, QFont::DemiBold));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(Ui::divider());

    // In the pane before its pages: a page the stack shows while it has no widget of its own
    // would open as a window by itself.
    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    auto *scanning = new StatePage(12);
    scanning->setObjectName(QStringLiteral("scanningState"));
    scanning->addCentred(new BusyIndicator(24));
    scanning->addCentred(Ui::label(tr("Scanning\u2026"), TextStyle::subheadline, Color::secondaryLabel));
    m_scanning = scanning;
    m_content->addWidget(m_scanning);

    auto *allClean = new StatePage(8);
    allClean->setObjectName(QStringLiteral("allCleanState"));
    allClean->addCentred(Ui::symbol(QStringLiteral("checkmark.circle.fill"), 34, Theme::color(Color::green)));
    auto *allCleanTitle = Ui::label(tr("All clean!"), TextStyle::headline);
    allCleanTitle->setObjectName(QStringLiteral("allCleanTitle"));
    allClean->addCentred(allCleanTitle);
    allClean->addCentred(Ui::label(tr("No junk found."), TextStyle::subheadline, Color::secondaryLabel));
    m_allClean = allClean;
    m_content->addWidget(m_allClean);

    m_list = new StyledListView(QStringLiteral("categoryList"), 6);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_content->addWidget(m_list);

    column->addWidget(Ui::divider());
    column->addWidget(makeBottomBar());
    return pane;
}

QWidget *JunkCleanerView::makeBottomBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Where a large desktop font leaves the narrow column no room, the buttons go one under the
    // other, under what is ticked.
    auto *summary = new ReflowRow(8, 8);
    m_summary = summary;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_selectionText = Ui::label(QString(), TextStyle::caption, Color::label, QFont::DemiBold);
    m_selectionText->setObjectName(QStringLiteral("selectionText"));
    m_selectionSize = Ui::label(QString(), TextStyle::caption2, Color::secondaryLabel);
    m_selectionSize->setObjectName(QStringLiteral("selectionSize"));
    texts->addWidget(m_selectionText);
    texts->addWidget(m_selectionSize);
    summary->addLayout(texts, 1);
    m_selectionToggle = Ui::button(tr("Select All"), Ui::ButtonStyle::bordered);
    m_selectionToggle->setObjectName(QStringLiteral("selectionToggle"));
    m_selectionToggle->setFont(Theme::font(TextStyle::subheadline, QFont::Medium));
    Ui::keepWidthForBoth(m_selectionToggle, tr("Select All"), tr("Deselect All"));
    summary->addWidget(m_selectionToggle, 0, Qt::AlignVCenter);
    column->addWidget(m_summary);

    auto *actions = new ReflowRow(8, 8);
    m_rescan = Ui::button(tr("Re-scan"), Ui::ButtonStyle::bordered, QStringLiteral("arrow.clockwise"));
    m_rescan->setObjectName(QStringLiteral("rescan"));
    actions->addWidget(m_rescan);
    // A deeper orange than the symbols' so that its white text stays readable.
    m_moveToTrash =
        Ui::tintedButton(tr("Move to Trash"), Theme::color(Color::orange).darker(135), QStringLiteral("trash"));
    m_moveToTrash->setObjectName(QStringLiteral("moveToTrash"));
    actions->addWidget(m_moveToTrash, 1);
    column->addWidget(actions);

    m_notMoved = Ui::label(QString(), TextStyle::caption, Color::orange);
    m_notMoved->setObjectName(QStringLiteral("notMovedNote"));
    m_notMoved->setWordWrap(true);
    column->addWidget(m_notMoved);
    // Why each item stayed, for the keyboard and the eye alike, not in a tip for the pointer
    // only: in a notice of its own, since the paths they name would wrap line after line in
    // this narrow pane.
    m_reasonsButton = Ui::button(tr("Show Reasons…"), Ui::ButtonStyle::link);
    m_reasonsButton->setObjectName(QStringLiteral("notMovedReasonsButton"));
    m_reasonsButton->setFont(Theme::font(TextStyle::caption));
    column->addWidget(m_reasonsButton, 0, Qt::AlignLeft);
    m_gone = Ui::label(QString(), TextStyle::caption, Color::secondaryLabel);
    m_gone->setObjectName(QStringLiteral("goneNote"));
    m_gone->setWordWrap(true);
    column->addWidget(m_gone);
    // The reason names the log's path, which may not fit the column: wrapped anywhere, whole in
    // its tool tip.
    m_recordNote = Ui::wrappedLabel(QString(), TextStyle::caption, 4, Color::orange);
    m_recordNote->setObjectName(QStringLiteral("recordNote"));
    column->addWidget(m_recordNote);

    connect(m_selectionToggle, &QPushButton::clicked, this, [this] {
        // The label and the action are chosen together from whether anything at all is ticked.
        if (m_viewModel->selectedItemIDs().isEmpty())
            m_viewModel->selectAll();
        else
            m_viewModel->deselectAll();
    });
    connect(m_reasonsButton, &QPushButton::clicked, this, &JunkCleanerView::showReasons);
    connect(m_rescan, &QPushButton::clicked, m_viewModel, &JunkCleanerVM::scan);
    connect(m_moveToTrash, &QPushButton::clicked, this, [this] { m_viewModel->clean(window()); });
    return bar;
}

void JunkCleanerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && m_viewModel->categories().isEmpty() && !m_viewModel->isScanning())
        m_viewModel->scan();
}

void JunkCleanerView::showContent()
{
    if (m_viewModel->isScanning())
        m_content->setCurrentWidget(m_scanning);
    else if (m_viewModel->categories().isEmpty())
        m_content->setCurrentWidget(m_allClean);
    else
        m_content->setCurrentWidget(m_list);
    showSelection();
}

void JunkCleanerView::showCategories()
{
    {
        const QScopedValueRollback syncing(m_syncingList, true);
        m_model->setRows(m_viewModel->categories());
    }
    showHighlight();
    showContent();
}

void JunkCleanerView::showHighlight()
{
    const std::optional<QString> &id = m_viewModel->selectedCategoryID();
    const std::optional<int> row = id ? m_model->rowOf(*id) : std::nullopt;
    QItemSelectionModel *selection = m_list->selectionModel();
    const QScopedValueRollback syncing(m_syncingList, true);
    if (!row) {
        selection->clear(); // the current row too, so that a click on it counts again
        return;
    }
    const QModelIndex index = m_model->index(*row);
    if (selection->currentIndex() != index || !selection->isSelected(index))
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void JunkCleanerView::showSelection()
{
    const bool scanning = m_viewModel->isScanning();
    const qsizetype count = m_viewModel->selectedItemIDs().size();
    m_summary->setVisible(!scanning);
    m_selectionText->setText(count == 0   ? tr("Nothing selected")
                             : count == 1 ? tr("1 item selected")
                                          : tr("%1 items selected").arg(count));
    m_selectionSize->setText(Platform::formatByteCount(m_viewModel->totalSelectedBytes()));
    m_selectionSize->setVisible(count > 0);
    m_selectionToggle->setText(count > 0 ? tr("Deselect All") : tr("Select All"));
    // While a move runs, nothing starts another, nor a scan that would list what it is moving.
    const bool moving = m_viewModel->isMoving();
    m_selectionToggle->setEnabled(!moving);
    m_delegate->setChecksLive(!moving, m_list);
    m_rescan->setEnabled(!scanning && !moving);
    m_moveToTrash->setEnabled(count > 0 && !scanning && !moving);
    const int notMoved = m_viewModel->notMovedCount();
    m_notMoved->setText(notMoved == 1 ? tr("1 item could not be moved to the Trash.")
                                      : tr("%1 items could not be moved to the Trash.").arg(notMoved));
    m_notMoved->setVisible(notMoved > 0 && !scanning);
    m_reasonsButton->setVisible(notMoved > 0 && !scanning);
    const int gone = m_viewModel->goneCount();
    m_gone->setText(gone == 1 ? tr("1 item was already gone (moved by another program).")
                              : tr("%1 items were already gone (moved by another program).").arg(gone));
    m_gone->setVisible(gone > 0 && !scanning);
    m_recordNote->setText(m_viewModel->recordNote());
    m_recordNote->setVisible(!m_viewModel->recordNote().isEmpty() && !scanning);
}

// One line for each item that stayed, its name as one line shows it.
void JunkCleanerView::showReasons()
{
    QMessageBox *notice = Ui::noticeBox(window(), m_notMoved->text(), Ui::reasonLines(m_viewModel->notMovedReasons()));
    notice->setObjectName(QStringLiteral("notMovedReasons"));
    notice->open();
}

QColor JunkCleanerView::categoryColor(const QString &categoryID)
{
    return JunkLook::categoryColor(categoryID);
}

QString JunkCleanerView::itemIcon(const QUrl &url)
{
    return JunkLook::itemSymbol(url);
}
