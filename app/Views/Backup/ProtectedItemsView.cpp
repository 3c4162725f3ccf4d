/*
 * Builds the protected items screen as one scrolling column: a header with the reset button, a
 * note while settings are unsaved, the recommended folders with their switches, the custom folders
 * (or an empty panel), and what is never backed up. The view owns its view model and acts only
 * through it. Clicks and keys call the view model, and its notices refill the list models through
 * showRecommended and showCustom. Both lists are sized to all their rows, so the column scrolls
 * instead of the lists. Because of this, fitListHeight must follow every refill and every change
 * of width.
 */
#include "Views/Backup/ProtectedItemsView.h"

#include "Components/Card.h"
#include "Components/IntoView.h"
#include "Components/L10n.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/SectionHeader.h"
#include "Components/StyledListView.h"
#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Views/Backup/CustomFolderListModel.h"
#include "Views/Backup/CustomFolderRowDelegate.h"
#include "Views/Backup/RecommendedFolderListModel.h"
#include "Views/Backup/RecommendedFolderRowDelegate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
// A list that grows to its rows' full height inside the screen's scrolling column: the screen
// scrolls, not the list. The keyboard reaches it with Tab, and the arrows choose its row.
QListView *rowList(const QString &name, QAbstractItemModel *model)
{
    auto *list = new StyledListView(name);
    list->setModel(model);
    // No scroll bar is needed, because fitListHeight makes the list tall enough for every row.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are never selected. Only the current index moves, and the Delete key and the
    // added-folder focus act on it.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setResizeMode(QListView::Adjust);
    list->setMouseTracking(true);
    list->setFocusPolicy(Qt::TabFocus);
    return list;
}

// Wraps the content in a Card with no margins or spacing, so the rows run to the card's edges.
Card *cardAround(QWidget *content, const QString &name)
{
    auto *card = new Card;
    card->setObjectName(name);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return card;
}
}

ProtectedItemsView::ProtectedItemsView(ProtectedItemsVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    // Reparented to the view, so the view model is deleted with the screen.
    m_viewModel->setParent(this);
    QScrollArea *scroll = nullptr;
    // scrollingColumn fills in `scroll` with the area the column lives in. keepCurrentRowInView
    // needs that area below.
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 28, &scroll);

    auto *reset =
        Ui::button(tr("Reset to Defaults"), Ui::ButtonStyle::bordered, QStringLiteral("arrow.counterclockwise"));
    reset->setObjectName(QStringLiteral("resetToDefaults"));
    connect(reset, &QPushButton::clicked, this, &ProtectedItemsView::requestReset);
    column->addWidget(Ui::screenHeader(
        tr("Choose What to Protect"),
        Ui::subtitle(tr("Sorvane recommends common folders below. You can also add your own custom folders.")), 6,
        reset, Qt::AlignTop, 28));

    auto *unsaved = Ui::label(L10n::Saving::settingsNotYetSaved(), TextStyle::caption, Color::orange);
    unsaved->setObjectName(QStringLiteral("unsavedNote"));
    unsaved->setWordWrap(true);
    // Shown from the start if settings are already unsaved, then kept in step with unsavedChanged.
    unsaved->setVisible(m_viewModel->isUnsaved());
    connect(m_viewModel, &ProtectedItemsVM::unsavedChanged, unsaved,
            [this, unsaved] { unsaved->setVisible(m_viewModel->isUnsaved()); });
    column->addWidget(unsaved);
    column->addLayout(recommendedSection());
    QPushButton *add = nullptr;
    column->addLayout(customSection(&add));
    column->addWidget(Ui::divider());
    column->addLayout(notBackedUpSection());
    column->addStretch(1);

    // The lists grow to their full height, so the screen scrolls to the row the arrows reach.
    Ui::keepCurrentRowInView(m_recommendedList, scroll);
    Ui::keepCurrentRowInView(m_customList, scroll);

    // Tab walks the screen from top to bottom.
    QWidget::setTabOrder(reset, m_recommendedList);
    QWidget::setTabOrder(m_recommendedList, add);
    QWidget::setTabOrder(add, m_customList);

    connect(m_viewModel, &ProtectedItemsVM::switchRefused, this,
            [this](const QString &name, const QString &backedUpAs) {
                // The notice is opened with open(), which does not block, so this slot returns at
                // once.
                QMessageBox *notice =
                    Ui::noticeBox(window(), tr("\"%1\" is already backed up").arg(name),
                                  tr("It is backed up as the custom folder \"%1\". Remove that custom folder "
                                     "to switch this one on.")
                                      .arg(Platform::visibleText(backedUpAs)));
                notice->setObjectName(QStringLiteral("alreadyBackedUp"));
                notice->open();
            });

    // Only the folder lists redraw the screen; a running backup's progress must not.
    connect(m_viewModel, &ProtectedItemsVM::recommendedFoldersChanged, this, &ProtectedItemsView::showRecommended);
    connect(m_viewModel, &ProtectedItemsVM::customSourcesChanged, this, &ProtectedItemsView::showCustom);
    // The first refill starts from empty models, so no tile fades and no row is scrolled to when
    // the screen is built.
    showRecommended();
    showCustom();
}

// The recommended folders, each with its switch.
QVBoxLayout *ProtectedItemsView::recommendedSection()
{
    auto *recommended = new QVBoxLayout;
    recommended->setSpacing(10);
    recommended->addWidget(new SectionHeader(QStringLiteral("Recommended Folders"), QStringLiteral("star.fill"),
                                             Theme::color(Color::accent)));
    m_recommendedModel = new RecommendedFolderListModel(this);
    m_recommendedList = rowList(QStringLiteral("recommendedList"), m_recommendedModel);
    // Parented to the list and kept in a member, because showRecommended asks it to fade tiles.
    m_recommendedDelegate = new RecommendedFolderRowDelegate(m_recommendedList);
    m_recommendedList->setItemDelegate(m_recommendedDelegate);
    m_recommendedList->installEventFilter(this);
    // The delegate only reports a toggle. The new state is the opposite of the row's current
    // EnabledRole. The model is not changed here; it changes when AppState's notice comes back
    // through showRecommended, and a refused switch never changes it.
    connect(m_recommendedDelegate, &CheckableRowDelegate::checkToggled, this, [this](const QModelIndex &index) {
        m_viewModel->setFolderEnabled(index.data(RecommendedFolderListModel::IdRole).toUuid(),
                                      !index.data(RecommendedFolderListModel::EnabledRole).toBool());
    });
    recommended->addWidget(cardAround(m_recommendedList, QStringLiteral("recommendedCard")));
    return recommended;
}

// The custom folders under "Add Folder", or a line saying there are none yet; the button is
// handed back through `addButton` for the tab order.
QVBoxLayout *ProtectedItemsView::customSection(QPushButton **addButton)
{
    auto *custom = new QVBoxLayout;
    custom->setSpacing(10);
    auto *customHeader = new SectionHeader(QStringLiteral("Custom Folders"), QStringLiteral("folder.badge.plus"),
                                           Theme::color(Color::purple));
    auto *add = Ui::button(tr("Add Folder"), Ui::ButtonStyle::bordered, QStringLiteral("plus.circle.fill"));
    *addButton = add;
    add->setObjectName(QStringLiteral("addFolder"));
    // m_adding is true only while pickCustomFolder runs. So only a showCustom called during that
    // call counts as an addition made by this button.
    connect(add, &QPushButton::clicked, this, [this] {
        m_adding = true;
        m_viewModel->pickCustomFolder();
        m_adding = false;
    });
    customHeader->setAction(add);
    custom->addWidget(customHeader);

    auto *empty = Ui::panel(Theme::color(Color::controlBackground, 0.5), 10, Theme::color(Color::secondaryLabel, 0.1));
    empty->setObjectName(QStringLiteral("noCustomFolders"));
    auto *emptyLayout = new QHBoxLayout(empty);
    emptyLayout->setContentsMargins(14, 14, 14, 14);
    emptyLayout->addWidget(Ui::symbol(QStringLiteral("folder.badge.plus"), 16, Theme::color(Color::secondaryLabel)));
    auto *emptyText = Ui::label(tr("No custom folders yet. Click \"Add Folder\" to include any folder from your Mac."),
                                TextStyle::subheadline, Color::secondaryLabel);
    emptyText->setWordWrap(true);
    emptyLayout->addWidget(emptyText, 1);
    m_noCustomFolders = empty;
    custom->addWidget(empty);

    m_customModel = new CustomFolderListModel(this);
    // Parented to the view and not kept, because its only link back is buttonClicked.
    auto *customDelegate = new CustomFolderRowDelegate(this);
    m_customList = rowList(QStringLiteral("customList"), m_customModel);
    m_customList->setItemDelegate(customDelegate);
    m_customList->installEventFilter(this);
    // Only the remove button is acted on; any other button name does nothing.
    connect(customDelegate, &RowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &name) {
        if (name == CustomFolderRowDelegate::removeButton())
            removeCustomAt(index);
    });
    m_customCard = cardAround(m_customList, QStringLiteral("customCard"));
    custom->addWidget(m_customCard);
    return custom;
}

// What the backup never copies, each with why.
QVBoxLayout *ProtectedItemsView::notBackedUpSection()
{
    auto *never = new QVBoxLayout;
    never->setSpacing(12);
    never->addWidget(new SectionHeader(tr("What Sorvane does not back up")));
    auto *neverRows = new QVBoxLayout;
    neverRows->setSpacing(8);
    // One row for each title and explanation pair, built once from the list the view model was
    // given.
    for (const auto &[title, detail] : m_viewModel->notBackedUp()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("notBackedUpRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *mark = Ui::symbol(QStringLiteral("xmark.circle"), 14, Theme::color(Color::secondaryLabel));
        mark->setFixedWidth(18);
        // Top-aligned, so the mark stays beside the title when the explanation wraps onto more
        // lines.
        rowLayout->addWidget(mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(Ui::label(title, TextStyle::subheadline, Color::label, QFont::Medium));
        auto *d = Ui::label(detail, TextStyle::caption, Color::secondaryLabel);
        d->setWordWrap(true);
        texts->addWidget(d);
        rowLayout->addLayout(texts, 1);
        neverRows->addWidget(row);
    }
    never->addLayout(neverRows);
    return never;
}

void ProtectedItemsView::requestReset()
{
    // A window-modal sheet that does not block: the flag is true exactly while it is shown.
    QPushButton *reset = nullptr;
    QPushButton *cancel = nullptr;
    QMessageBox *box =
        Ui::confirmationBox(this, tr("Reset to Defaults"),
                            tr("This will re-enable Desktop, Documents, and Pictures, and remove any custom folders."),
                            tr("Reset"), &reset, &cancel);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    reset->setObjectName(QStringLiteral("confirmReset"));
    cancel->setObjectName(QStringLiteral("cancelReset"));
    connect(reset, &QPushButton::clicked, m_viewModel, &ProtectedItemsVM::resetToDefaults);
    // finished fires however the box closes, so the flag always falls back to false.
    connect(box, &QDialog::finished, this, [this] { m_viewModel->setShowResetAlert(false); });
    m_viewModel->setShowResetAlert(true);
    box->open();
}

void ProtectedItemsView::showRecommended()
{
    // Each folder's switch is remembered before the refill. Only a folder whose switch differs
    // afterwards has its tile faded; folders new to the list are not faded.
    QHash<QUuid, bool> wasEnabled;
    for (const RecommendedFolderEntry &entry : m_recommendedModel->rows())
        wasEnabled.insert(entry.folder.id, entry.folder.isEnabled);
    m_recommendedModel->setFolders(m_viewModel->recommendedFolders());
    for (int row = 0; row < m_recommendedModel->rowCount(); ++row) {
        const RecommendedFolder &folder = m_recommendedModel->rowAt(row).folder;
        if (wasEnabled.contains(folder.id) && wasEnabled.value(folder.id) != folder.isEnabled)
            m_recommendedDelegate->fadeTile(m_recommendedModel->index(row));
    }
    fitListHeight(m_recommendedList);
}

void ProtectedItemsView::showCustom()
{
    QSet<QUuid> before;
    for (int row = 0; row < m_customModel->rowCount(); ++row)
        before.insert(m_customModel->rowAt(row).id);
    m_customModel->setRows(m_viewModel->customSources());
    const bool empty = m_customModel->rowCount() == 0;
    m_noCustomFolders->setVisible(empty);
    m_customCard->setVisible(!empty);
    fitListHeight(m_customList);
    // A folder just added lands at the foot of a page that may be taller than the window: the
    // user is shown it, or could not tell that the addition took. Added by "Add Folder", it takes
    // the keys too, which would otherwise stay on the button, far above it.
    for (int row = isVisible() ? m_customModel->rowCount() - 1 : -1; row >= 0; --row)
        if (!before.contains(m_customModel->rowAt(row).id)) {
            // The search runs from the last row upwards and stops at the first id that was not
            // there before. When the screen is hidden it starts at -1 and does nothing.
            const QModelIndex added = m_customModel->index(row);
            // Focus moves only for an addition from Add Folder. A folder that arrives any other
            // way is scrolled to, but the keys stay where they were.
            if (m_adding) {
                m_customList->setCurrentIndex(added);
                m_customList->setFocus(Qt::OtherFocusReason);
            }
            // Only the lowest new row is shown. For example, with rows A and B before and A, B, C,
            // D after, the loop starts at row 3 (D), finds it new, shows it and stops.
            IntoView::showRowSettled(m_customList, added);
            break;
        }
}

void ProtectedItemsView::removeCustomAt(const QModelIndex &index)
{
    // An invalid index, such as Delete pressed with no current row, removes nothing.
    if (index.isValid())
        m_viewModel->removeCustomSource(m_customModel->rowAt(index.row()));
}

void ProtectedItemsView::fitListHeight(QListView *list)
{
    // The height is the sum of the rows' own hints plus the frame at top and bottom. Two rows of
    // 50 with a 1-pixel frame give 102.
    int height = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        height += list->sizeHintForRow(row);
    list->setFixedHeight(height + 2 * list->frameWidth());
}

bool ProtectedItemsView::eventFilter(QObject *watched, QEvent *event)
{
    // A description wraps to the list's width: a wider or narrower list has rows of another height.
    if (watched == m_recommendedList && event->type() == QEvent::Resize) {
        // Only a change of width matters. Height changes come from fitListHeight itself and need
        // no new layout.
        auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            // Lays the items out again, so the delegate's row heights for the new width are known
            // before they are summed.
            m_recommendedList->doItemsLayout();
            fitListHeight(m_recommendedList);
        }
    }
    // Delete, or Backspace, takes the custom folder the keyboard is on off the list, as its
    // remove button does.
    if (watched == m_customList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeCustomAt(m_customList->currentIndex());
            // The key is consumed even with no current row, so Delete and Backspace never reach
            // the list itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
