#include "Views/Clean/JunkItemPanel.h"

#include "Components/EmptyStateView.h"
#include "Components/FileBrowser.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/StyledListView.h"
#include "Components/Ui.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkItemListModel.h"
#include "Views/Clean/JunkItemRowDelegate.h"
#include "Views/Clean/JunkLook.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <limits>

using Theme::Color;
using Theme::TextStyle;

JunkItemPanel::JunkItemPanel(JunkCleanerVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new JunkItemListModel(viewModel, this))
    , m_delegate(new JunkItemRowDelegate(this))
{
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);

    const EmptyStateView::Look quiet = EmptyStateView::Look::panelPrompt(40, 0.4, 0);
    m_placeholder = new EmptyStateView(tr("Select a category"), tr("Click a category on the left to review its items."),
                                       QStringLiteral("trash.slash"), quiet);
    m_placeholder->setObjectName(QStringLiteral("selectCategory"));
    m_pages->addWidget(m_placeholder);

    m_detail = new QWidget;
    m_detail->setObjectName(QStringLiteral("categoryDetail"));
    auto *column = new QVBoxLayout(m_detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toggle goes under the title where a large desktop font leaves no room beside it.
    auto *header = new ReflowRow(12, 8);
    header->setMargins(QMargins(20, 14, 20, 14));
    auto *named = new QHBoxLayout;
    named->setSpacing(12);
    m_icon = Ui::symbol(QString(), 22, Theme::color(Color::secondaryLabel));
    m_icon->setObjectName(QStringLiteral("categoryIcon"));
    named->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // The title wraps where a large font leaves it no room beside the toggle: cut at its end, a
    // category would lose the words that tell it from another.
    m_title = Ui::wrappedLabel(QString(), TextStyle::headline, std::numeric_limits<int>::max(), Color::label,
                               QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("categoryTitle"));
    m_countLine = Ui::elidedLabel(QString(), TextStyle::subheadline, Qt::ElideRight, Color::secondaryLabel);
    m_countLine->setObjectName(QStringLiteral("categoryCountLine"));
    titles->addWidget(m_title);
    titles->addWidget(m_countLine);
    named->addLayout(titles, 1);
    header->addLayout(named, 1);
    m_toggle = Ui::button(tr("Select All"), Ui::ButtonStyle::bordered);
    m_toggle->setObjectName(QStringLiteral("categoryToggle"));
    Ui::keepWidthForBoth(m_toggle, tr("Select All"), tr("Deselect All"));
    header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(Ui::divider());

    m_list = new StyledListView(QStringLiteral("itemList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Every row has the same height: the list never measures tens of thousands of rows. It
    // measures one again when its width changes: a narrow row in the Trash is a line taller.
    m_list->setUniformItemSizes(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    column->addWidget(m_list, 1);
    m_pages->addWidget(m_detail);

    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (const JunkCategory *category = m_viewModel->selectedCategory())
            m_viewModel->toggleAll(*category);
    });
    connect(m_delegate, &CheckableRowDelegate::checkToggled, this, [this](const QModelIndex &index) {
        const QUuid id = index.data(JunkItemListModel::IdRole).toUuid();
        m_viewModel->setSelected(id, !m_viewModel->selectedItemIDs().contains(id));
    });
    connect(m_delegate, &RowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &name) {
        if (name == JunkItemRowDelegate::revealButton())
            reveal(index.data(JunkItemListModel::PathRole).toString());
    });
    connect(m_viewModel, &JunkCleanerVM::categoriesChanged, this, &JunkItemPanel::showCategory);
    connect(m_viewModel, &JunkCleanerVM::selectedCategoryIDChanged, this, &JunkItemPanel::showCategory);
    connect(m_viewModel, &JunkCleanerVM::selectedItemIDsChanged, this, &JunkItemPanel::showTicks);
    connect(m_viewModel, &JunkCleanerVM::isMovingChanged, this, &JunkItemPanel::showTicks);
    showCategory();
}

bool JunkItemPanel::showsPlaceholder() const
{
    return m_pages->currentWidget() == m_placeholder;
}

void JunkItemPanel::showCategory()
{
    const JunkCategory *category = m_viewModel->selectedCategory();
    if (!category) {
        m_model->setRows({});
        m_pages->setCurrentWidget(m_placeholder);
        return;
    }
    const bool otherCategory = m_title->property("categoryID").toString() != category->id;
    m_title->setProperty("categoryID", category->id);
    m_icon->setSymbolName(category->icon);
    m_icon->setColor(JunkLook::categoryColor(category->id));
    m_title->setText(category->title);
    // " items · " whatever the count: the line reads as a tally.
    m_countLine->setText(tr("%1 items \u00B7 %2 total").arg(category->items.size()).arg(category->formattedSize()));
    if (otherCategory)
        m_model->setRows({}); // another category's rows share no key with these: no diff to make
    m_model->setRows(category->items);
    if (otherCategory)
        m_list->scrollToTop();
    showTicks();
    m_pages->setCurrentWidget(m_detail);
}

void JunkItemPanel::showTicks()
{
    m_model->ticksChanged();
    // While a move runs the ticks stand as they were, faded.
    m_delegate->setChecksLive(!m_viewModel->isMoving(), m_list);
    m_toggle->setEnabled(!m_viewModel->isMoving());
    const JunkCategory *category = m_viewModel->selectedCategory();
    if (!category)
        return;
    const bool tickable = m_viewModel->hasTickable(*category);
    // Nothing already in the Trash is ticked: such a category offers no button to tick it all.
    m_toggle->setVisible(tickable);
    m_toggle->setText(m_viewModel->allSelected(*category) ? tr("Deselect All") : tr("Select All"));
}

void JunkItemPanel::reveal(const QString &path)
{
    FileBrowser::revealItem(path, this);
}
