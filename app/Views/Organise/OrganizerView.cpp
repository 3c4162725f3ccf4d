/*
 * Builds the organiser screen as two panes in a splitter: on the left, the quick targets, the
 * folder chooser, the scan state or the category list, and a bar with the counts and the Organise
 * button; on the right, the shown category's header and its file list. Widgets only forward clicks
 * and ticks to OrganizerVM, and each changed() from it runs refresh(), which redraws everything
 * from the view model's state, with m_refreshing stopping the list's current-row signal from
 * writing back. Organising asks for confirmation and calls execute(); when executed() arrives, any
 * notice waits for the activity entry to be written.
 */
#include "Views/Organise/OrganizerView.h"

#include "Components/BusyIndicator.h"
#include "Components/ClickableArea.h"
#include "Components/DialogProvider.h"
#include "Components/EmptyStateView.h"
#include "Components/FileBrowser.h"
#include "Components/FocusRing.h"
#include "Components/KeyboardLanding.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/SplitOpening.h"
#include "Components/StatePage.h"
#include "Components/StyledListView.h"
#include "Components/StyledSplitter.h"
#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Services/ActivityStore.h"
#include "State/Navigator.h"
#include "Views/Organise/FileListModel.h"
#include "Views/Organise/FileRowDelegate.h"
#include "Views/Organise/ProposalListModel.h"
#include "Views/Organise/ProposalRowDelegate.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;
using QuickTarget = OrganizerVM::QuickTarget;

namespace {
// The left panel never narrows below this width, and SplitOpening falls back to it when room is
// short.
constexpr int kLeftMinimum = 240;
constexpr int kLeftIdeal = 260;
// What the file panel needs to show a category's header without cutting its destination short.
constexpr int kRightComfortable = 480;
QString quickTargetSymbol(QuickTarget target)
{
    return target == QuickTarget::desktop ? QStringLiteral("menubar.rectangle")
                                          : QStringLiteral("arrow.down.circle.fill");
}

QListView *plainList(const QString &name)
{
    auto *list = new StyledListView(name);
    // Scrolls by pixel, and tracks the mouse so that move events reach the list even with no
    // button held.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setMouseTracking(true);
    return list;
}

// A state of the left panel between two stretches: a symbol or an indicator over its lines.
QWidget *centredState(QWidget *top, const QList<QLabel *> &lines, int spacing)
{
    auto *page = new StatePage(spacing);
    page->addCentred(top);
    for (QLabel *line : lines)
        page->addLine(line);
    return page;
}

}

OrganizerView::OrganizerView(OrganizerVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_categoryModel(new ProposalListModel(this))
    , m_fileModel(new FileListModel(this))
    , m_categoryDelegate(new ProposalRowDelegate(this))
    , m_fileDelegate(new FileRowDelegate(this))
{
    // The view becomes the view model's parent, so the model is destroyed along with the view.
    m_viewModel->setParent(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new StyledSplitter;
    split->setObjectName(QStringLiteral("organiserSplit"));
    split->addWidget(buildLeftPanel());
    split->addWidget(buildRightPanel());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // These are only the starting sizes; the left pane may be given no stretch when the window
    // grows.
    split->setSizes({kLeftIdeal, 600});
    layout->addWidget(split);
    // The category list keeps its ideal width while the files beside it have room for their
    // header (name, destination, button) and their paths; in a narrow window it gives up what it
    // can spare.
    new SplitOpening(this, split, [](int room) -> std::optional<int> {
        // With 800 px of room, 800 − 260 = 540 ≥ 480 gives 260; with 700 px, 440 < 480 gives 240.
        return room - kLeftIdeal >= kRightComfortable ? kLeftIdeal : kLeftMinimum;
    });

    connect(m_viewModel, &OrganizerVM::changed, this, &OrganizerView::refresh);
    connect(m_viewModel, &OrganizerVM::executed, this, &OrganizerView::takeOutcome);
    // Draws once now, because the view model's current state has not come through a changed() yet.
    refresh();
}

QWidget *OrganizerView::buildLeftPanel()
{
    auto *left = Ui::panel(Theme::color(Color::controlBackground), 0);
    left->setObjectName(QStringLiteral("leftPanel"));
    left->setMinimumWidth(kLeftMinimum);
    // Capped at 300 px, so the category list never grows into the files' room.
    left->setMaximumWidth(300);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 14);
    header->setSpacing(8);
    header->addWidget(Ui::symbol(QStringLiteral("folder.badge.gearshape"), 18, Theme::color(Color::accent)));
    header->addWidget(Ui::wrappingLabel(tr("Smart Organizer"), TextStyle::headline, Color::label, QFont::DemiBold), 1);
    column->addLayout(header);
    column->addWidget(Ui::divider());

    addQuickTargets(column);
    column->addWidget(buildLeftContent(), 1);
    column->addWidget(buildBottomBar());
    return left;
}

// The quick targets, then "Choose Folder…", each followed by a divider.
void OrganizerView::addQuickTargets(QVBoxLayout *column)
{
    auto *quick = Ui::label(tr("QUICK TARGETS"), TextStyle::caption2, Color::secondaryLabel, QFont::DemiBold);
    quick->setContentsMargins(16, 10, 16, 2);
    column->addWidget(quick);
    for (QuickTarget target : OrganizerVM::allQuickTargets()) {
        ClickableArea *row = quickTargetRow(target);
        // Each row is kept with its target, so refresh() can highlight the active one and disable
        // the rows during a move.
        m_quickRows.append({target, row});
        column->addWidget(row);
    }
    column->addSpacing(6);
    column->addWidget(Ui::divider());
    column->addSpacing(4);
    auto *choose = Ui::button(tr("Choose Folder…"), Ui::ButtonStyle::link, QStringLiteral("folder.badge.plus"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    m_chooseFolder = choose;
    // Where the keys go once the files are sorted: on to the next folder.
    KeyboardLanding::markMain(choose);
    connect(choose, &QPushButton::clicked, this, [this] { m_viewModel->pickCustomFolder(window()); });
    auto *chooseRow = new QHBoxLayout;
    chooseRow->setContentsMargins(12, 0, 16, 4);
    chooseRow->addWidget(choose);
    chooseRow->addStretch(1);
    column->addLayout(chooseRow);
    column->addWidget(Ui::divider());
}

// Below the targets, one at a time: the scan under way, the categories found, or a line saying
// there is nothing to sort or nothing picked yet.
QWidget *OrganizerView::buildLeftContent()
{
    m_leftContent = new QStackedWidget;
    m_leftContent->setObjectName(QStringLiteral("leftContent"));
    auto *spinner = new BusyIndicator(24);
    m_scanning =
        centredState(spinner, {Ui::label(tr("Analysing…"), TextStyle::subheadline, Color::secondaryLabel)}, 10);
    m_scanning->setObjectName(QStringLiteral("scanningState"));
    m_leftContent->addWidget(m_scanning);

    m_categories = plainList(QStringLiteral("categoryList"));
    m_categories->setModel(m_categoryModel);
    m_categories->setItemDelegate(m_categoryDelegate);
    m_categories->setSelectionMode(QAbstractItemView::SingleSelection);
    m_leftContent->addWidget(m_categories);
    // A tick on a category row toggles that category and all its files in the view model; the tick
    // itself is redrawn on the next refresh().
    connect(m_categoryDelegate, &CheckableRowDelegate::checkToggled, this, [this](const QModelIndex &index) {
        m_viewModel->toggleCategory(index.data(ProposalListModel::IdRole).toUuid());
    });
    connect(m_categories->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // refresh() resets the rows and moves the current row itself; without this guard,
                // those changes would feed back into the view model and could clear the shown
                // category.
                if (m_refreshing)
                    return;
                m_viewModel->setSelectedProposalID(
                    current.isValid() ? std::optional(current.data(ProposalListModel::IdRole).toUuid()) : std::nullopt);
            });

    m_done = centredState(Ui::symbol(QStringLiteral("checkmark.circle.fill"), 34, Theme::color(Color::green)),
                          {Ui::label(tr("Already organised!"), TextStyle::headline),
                           Ui::label(tr("No loose files found."), TextStyle::subheadline, Color::secondaryLabel)},
                          8);
    m_done->setObjectName(QStringLiteral("doneState"));
    m_leftContent->addWidget(m_done);
    m_start = centredState(Ui::symbol(QStringLiteral("arrow.up.left"), 30, Theme::color(Color::secondaryLabel, 0.4)),
                           {Ui::label(tr("Pick a folder above"), TextStyle::subheadline, Color::secondaryLabel)}, 8);
    m_start->setObjectName(QStringLiteral("startState"));
    m_leftContent->addWidget(m_start);
    return m_leftContent;
}

// What is ticked, with "Select All" and "Organise Now".
QWidget *OrganizerView::buildBottomBar()
{
    m_bottomBar = new QWidget;
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    auto *bar = new QVBoxLayout(m_bottomBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(Ui::divider());
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(10);
    // "Select All" goes under the counts where a large desktop font leaves it no room beside them.
    auto *counts = new ReflowRow(8, 8);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_selectedCount = Ui::label(QString(), TextStyle::caption, Color::label, QFont::DemiBold);
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    m_selectedSize = Ui::label(QString(), TextStyle::caption2, Color::secondaryLabel);
    m_selectedSize->setObjectName(QStringLiteral("selectedSize"));
    lines->addWidget(m_selectedCount);
    lines->addWidget(m_selectedSize);
    counts->addLayout(lines, 1);
    m_selectAll = Ui::button(tr("Select All"), Ui::ButtonStyle::bordered);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    // Connected straight to the view model: toggleSelectAll() decides whether the press selects or
    // deselects, and refresh() sets the label to match.
    connect(m_selectAll, &QPushButton::clicked, m_viewModel, &OrganizerVM::toggleSelectAll);
    counts->addWidget(m_selectAll);
    inner->addWidget(counts);
    m_organise = Ui::button(tr("Organise Now"), Ui::ButtonStyle::prominent, QStringLiteral("folder.badge.gearshape"));
    m_organise->setObjectName(QStringLiteral("organiseNow"));
    // Goes through organise() so the confirmation comes first, never straight to execute().
    connect(m_organise, &QPushButton::clicked, this, &OrganizerView::organise);
    inner->addWidget(m_organise);
    bar->addLayout(inner);
    return m_bottomBar;
}

ClickableArea *OrganizerView::quickTargetRow(QuickTarget target)
{
    auto *area = new ClickableArea;
    // Object names carry the raw value, for example "quickTargetDesktop", so each row can be found
    // by name.
    area->setObjectName(QStringLiteral("quickTarget") + OrganizerVM::rawValue(target));
    area->setCursor(Qt::PointingHandCursor);
    area->setAccessibleName(OrganizerVM::rawValue(target));
    auto *outer = new QHBoxLayout(area);
    outer->setContentsMargins(4, 0, 4, 0);
    auto *panel = Ui::panel(Qt::transparent, 6);
    // refresh() finds this panel by name to fill it when the target is active.
    panel->setObjectName(QStringLiteral("highlight"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(10);
    row->addWidget(Ui::symbol(quickTargetSymbol(target), 16, Theme::color(Color::accent)));
    row->addWidget(Ui::label(OrganizerVM::rawValue(target), TextStyle::subheadline));
    row->addStretch(1);
    auto *chevron = Ui::symbol(QStringLiteral("chevron.right"), 10, Theme::color(Color::secondaryLabel));
    // Shown only on the active row, which refresh() finds by this name.
    chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(chevron);
    outer->addWidget(panel);
    // The target is captured by value, so each row scans its own folder.
    connect(area, &ClickableArea::clicked, this, [this, target] { m_viewModel->scan(target); });
    new FocusRing(area);
    return area;
}

QWidget *OrganizerView::buildRightPanel()
{
    m_right = new QStackedWidget;
    m_right->setObjectName(QStringLiteral("rightPanel"));
    m_right->setMinimumWidth(340);
    const EmptyStateView::Look quiet = EmptyStateView::Look::panelPrompt(44, 0.3, 340);
    m_emptyRight = new EmptyStateView(tr("Select a category"),
                                      tr("Click a category on the left to preview which files will be moved."),
                                      QStringLiteral("folder.badge.gearshape"), quiet);
    m_emptyRight->setObjectName(QStringLiteral("emptyRight"));
    m_right->addWidget(m_emptyRight);

    m_filePanel = new QWidget;
    m_filePanel->setObjectName(QStringLiteral("filePanel"));
    auto *column = new QVBoxLayout(m_filePanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The button goes under the category where a large desktop font leaves it no room beside it.
    auto *header = new ReflowRow(12, 8);
    header->setMargins(QMargins(20, 14, 20, 14));
    auto *named = new QHBoxLayout;
    named->setSpacing(12);
    m_categorySymbol = Ui::symbol(QStringLiteral("folder.fill"), 22, Theme::color(Color::accent));
    named->addWidget(m_categorySymbol);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_categoryName = Ui::elidedLabel(QString(), TextStyle::headline, Qt::ElideRight, Color::label, QFont::DemiBold);
    m_categoryName->setObjectName(QStringLiteral("categoryName"));
    // Its count and size go on to a second line rather than lose their figures.
    m_categoryLine = Ui::wrappedLabel(QString(), TextStyle::subheadline, 3, Color::secondaryLabel);
    m_categoryLine->setObjectName(QStringLiteral("categoryLine"));
    titles->addWidget(m_categoryName);
    titles->addWidget(m_categoryLine);
    // Keeps part of the name readable when the header is squeezed by the button beside it.
    m_categoryName->setMinimumWidth(Theme::scaled(90));
    named->addLayout(titles, 1);
    // The destination takes a line of its own under them, the titles' whole width, rather than
    // give way to them beside.
    m_destination = Ui::panel(Theme::color(Color::accent, 0.10), 8);
    m_destination->setObjectName(QStringLiteral("destination"));
    auto *chip = new QHBoxLayout(m_destination);
    chip->setContentsMargins(8, 4, 8, 4);
    chip->setSpacing(4);
    chip->addWidget(Ui::symbol(QStringLiteral("arrow.right"), 10, Theme::color(Color::label)));
    m_destinationText = Ui::elidedLabel(QString(), TextStyle::caption, Qt::ElideMiddle);
    m_destinationText->setObjectName(QStringLiteral("destinationText"));
    chip->addWidget(m_destinationText, 1);
    titles->addSpacing(2);
    titles->addWidget(m_destination, 0, Qt::AlignLeft);
    header->addLayout(named, 1);
    m_selectCategory = Ui::button(tr("Deselect"), Ui::ButtonStyle::bordered);
    m_selectCategory->setObjectName(QStringLiteral("selectCategory"));
    // Toggles the shown category and all its files; with no category shown, the click does
    // nothing.
    connect(m_selectCategory, &QPushButton::clicked, this, [this] {
        if (const auto shown = m_viewModel->shownProposal())
            m_viewModel->toggleCategory(shown->id);
    });
    header->addWidget(m_selectCategory);
    column->addWidget(header);
    column->addWidget(Ui::divider());

    m_files = plainList(QStringLiteral("fileList"));
    m_files->setModel(m_fileModel);
    m_files->setItemDelegate(m_fileDelegate);
    // A row is measured again when the list's width changes: a narrow one gives the destination
    // a line of its own.
    m_files->setResizeMode(QListView::Adjust);
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_files, 1);
    connect(m_fileDelegate, &CheckableRowDelegate::checkToggled, this, [this](const QModelIndex &index) {
        // The new state is the opposite of the row's chosen flag, and it is passed with the shown
        // category's id, so the view model can tick or untick that category.
        const auto shown = m_viewModel->shownProposal();
        if (!shown)
            return;
        m_viewModel->setFile(index.data(FileListModel::IdRole).toUuid(),
                             !index.data(FileListModel::ChosenRole).toBool(), shown->id);
    });
    connect(m_fileDelegate, &RowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &name) {
        // Only the reveal button is handled; any other button name is ignored.
        if (name == FileRowDelegate::revealButton())
            reveal(index);
    });
    m_right->addWidget(m_filePanel);
    return m_right;
}

void OrganizerView::refresh()
{
    // Set for the whole redraw, so the current-row handler ignores the changes made here; it is
    // cleared again only at the very end.
    m_refreshing = true;
    const OrganizerVM &vm = *m_viewModel;
    // Highlight and chevron follow activeTarget(), so after a custom folder no row is active;
    // every row is disabled while files move.
    for (const auto &[target, row] : std::as_const(m_quickRows)) {
        const bool active = vm.activeTarget() == target;
        row->findChild<Panel *>(QStringLiteral("highlight"))
            ->setFill(active ? Theme::color(Color::accent, 0.10) : QColor(Qt::transparent));
        row->findChild<QWidget *>(QStringLiteral("chevron"))->setVisible(active);
        row->setProperty("active", active);
        row->setEnabled(!vm.isMoving());
    }
    // While files move, nothing starts another move or a scan, and the choice stays as it was.
    m_chooseFolder->setEnabled(!vm.isMoving());
    m_selectAll->setEnabled(!vm.isMoving());
    m_selectCategory->setEnabled(!vm.isMoving());

    // Ticks are set after the rows they belong to.
    m_categoryModel->setRows(vm.proposals());
    m_categoryModel->setTicked(vm.selectedCategories());
    // The order matters: scanning comes before everything, then a non-empty list; an empty list
    // shows "already organised" only once a folder has been scanned, and the prompt to pick one
    // otherwise.
    if (vm.isScanning())
        m_leftContent->setCurrentWidget(m_scanning);
    else if (!vm.proposals().isEmpty())
        m_leftContent->setCurrentWidget(m_categories);
    else if (vm.targetFolder())
        m_leftContent->setCurrentWidget(m_done);
    else
        m_leftContent->setCurrentWidget(m_start);

    const int count = vm.selectedFileCount();
    // The bar is hidden while nothing is listed, whether before the first scan, during a scan or
    // after an empty one.
    m_bottomBar->setVisible(!vm.proposals().isEmpty());
    // 0 gives "Nothing selected", 1 gives "1 file selected" and 5 gives "5 files selected".
    m_selectedCount->setText(count == 0 ? tr("Nothing selected")
                                        : (count == 1 ? tr("%1 file selected") : tr("%1 files selected")).arg(count));
    m_selectedSize->setText(vm.selectedSizeFormatted());
    m_selectedSize->setVisible(count != 0);
    // Compares counts the same way toggleSelectAll() does, so the label names what the click will
    // do; with no proposals both counts are 0 and it reads "Deselect All", though the bar is
    // hidden then.
    m_selectAll->setText(vm.selectedCategories().size() == vm.proposals().size() ? tr("Deselect All")
                                                                                 : tr("Select All"));
    // Needs at least one chosen file, and no move already running.
    m_organise->setEnabled(count != 0 && !vm.isMoving());

    const std::optional<OrganizeProposal> shown = vm.shownProposal();
    // Rows are looked up by the id's text without braces; a shown proposal that is missing from
    // the rows leaves no current row.
    const std::optional<int> row = shown ? m_categoryModel->rowOf(shown->id.toString(QUuid::WithoutBraces))
                                         : std::nullopt;
    if (row)
        m_categories->setCurrentIndex(m_categoryModel->index(*row));
    else
        m_categories->selectionModel()->clearCurrentIndex();
    // Clears the selection as well as the current index, so no row looks picked when none is
    // shown.
    if (!row)
        m_categories->clearSelection();

    if (!shown) {
        m_fileModel->setRows({});
        m_right->setCurrentWidget(m_emptyRight);
    } else {
        m_categorySymbol->setSymbolName(shown->category.icon());
        m_categoryName->setText(shown->category.folderName());
        // "files" for every number here, one included, beside the size.
        m_categoryLine->setText(tr("%1 files \u00B7 %2").arg(shown->files.size()).arg(shown->formattedSize()));
        if (const auto folder = vm.targetFolder()) {
            // For example, a target /home/u/Downloads and a category folder named Images give
            // "Downloads/Images".
            const QString text = Platform::lastPathComponent(folder->toLocalFile()) + u'/'
                                 + shown->category.folderName();
            m_destinationText->setText(text);
            // As wide as its text, down to a readable part of it when the panel is narrow.
            const int width = m_destinationText->fontMetrics().horizontalAdvance(text) + 2;
            m_destinationText->setMinimumWidth(qMin(width, 40));
            m_destinationText->setMaximumWidth(width);
            m_destinationText->setToolTip(Ui::plainToolTip(text));
        }
        // With no folder, the chip is hidden and its earlier text is left as it was.
        m_destination->setVisible(vm.targetFolder().has_value());
        // Names what the click will do to the shown category.
        m_selectCategory->setText(vm.selectedCategories().contains(shown->id) ? tr("Deselect") : tr("Select"));
        m_fileModel->setRows(shown->files);
        // Chosen flags are set after the rows, as for the categories.
        m_fileModel->setChosen(vm.selectedFiles());
        m_right->setCurrentWidget(m_filePanel);
    }
    m_refreshing = false;
}

QString OrganizerView::confirmationTitle() const
{
    const int count = m_viewModel->selectedFileCount();
    // 1 gives "Move 1 file into subfolders?" and 4 gives "Move 4 files into subfolders?".
    return (count == 1 ? tr("Move %1 file into subfolders?") : tr("Move %1 files into subfolders?")).arg(count);
}

QString OrganizerView::confirmationMessage() const
{
    const std::optional<QUrl> folder = m_viewModel->targetFolder();
    // Only the folder's last name is shown, passed through visibleText(); with no folder, the
    // sentence says "the folder".
    const QString name = folder ? Platform::visibleText(Platform::lastPathComponent(folder->toLocalFile()))
                                : tr("the folder");
    // Nothing offers to undo the move, so the question promises no undo: it says what is true.
    return tr("Files will be moved into named subfolders inside \"%1\". Moved files can be put back by hand; nothing "
              "is deleted.")
        .arg(name);
}

void OrganizerView::organise()
{
    // Returns early when nothing is chosen, so no question is asked about zero files.
    if (m_viewModel->selectedFileCount() == 0)
        return;
    // showConfirm is true only while the question is up; runConfirmation() returns with the
    // answer, and the flag is cleared right after.
    m_viewModel->setShowConfirm(true);
    AppPlatform::ConfirmationRequest request;
    request.title = confirmationTitle();
    request.message = confirmationMessage();
    request.choices = {tr("Organise")};
    const std::optional<int> answer = AppPlatform::DialogProvider::current().runConfirmation(request, window());
    m_viewModel->setShowConfirm(false);
    // nullopt is taken as a cancel; the one choice offered goes on to the move.
    if (!answer)
        return;
    // The return value is not needed: while a move runs, execute() does nothing, and the outcome
    // arrives later through executed().
    m_viewModel->execute();
}

void OrganizerView::takeOutcome(const OrganizerVM::Outcome &outcome)
{
    // An invalid future means no entry was started, as when nothing moved, so the outcome is told
    // at once with no note.
    if (!outcome.recording.isValid()) {
        tellOutcome(outcome, QString());
        return;
    }
    // The entry is written on the store writer: the outcome is told once that has ended, its
    // note with the rest, while the window goes on answering.
    auto *written = new QFutureWatcher<ActivityRecorder::Recorded>(this);
    connect(written, &QFutureWatcherBase::finished, this, [this, written, outcome] {
        // deleteLater() lets this handler finish before the watcher goes, so its future can still
        // be read below.
        written->deleteLater();
        // A future with no result at index 0 gives a default Recorded, instead of reading a result
        // that is not there.
        const ActivityRecorder::Recorded recorded = written->future().isResultReadyAt(0) ? written->result()
                                                                                         : ActivityRecorder::Recorded();
        tellOutcome(outcome, Platform::visibleText(ActivityRecorder::note(recorded)));
    });
    // Set after connecting; a future that has already finished still sends finished() to the
    // handler.
    written->setFuture(outcome.recording);
}

void OrganizerView::tellOutcome(const OrganizerVM::Outcome &outcome, const QString &note)
{
    // 0 gives no text, 1 gives the singular sentence and 3 gives "3 files were already gone (moved
    // by another program).".
    const QString gone = outcome.gone == 0 ? QString()
                         : outcome.gone == 1
                             ? tr("1 file was already gone (moved by another program).")
                             : tr("%1 files were already gone (moved by another program).").arg(outcome.gone);
    // With no errors, no note and nothing gone, no notice is shown at all.
    if (outcome.errors.isEmpty() && note.isEmpty() && gone.isEmpty())
        return;
    QMessageBox *notice = nullptr;
    if (outcome.errors.isEmpty()) {
        // Zero moved with no errors reaches here only when some files were gone or a note came
        // back.
        const QString title = outcome.moved == 0   ? tr("No files were moved")
                              : outcome.moved == 1 ? tr("1 file organised")
                                                   : tr("%1 files organised").arg(outcome.moved);
        QStringList message{gone, note};
        // Drops any empty part so no blank paragraph is left, for example when nothing was gone.
        message.removeAll(QString());
        notice = Ui::noticeBox(this, title, message.join(QStringLiteral("\n\n")));
    } else {
        // The files that stayed are still listed and chosen; say why they did not move, one
        // line each.
        const qsizetype failed = outcome.errors.size();
        // The title counts only the failures; the gone line and the note follow the reasons, each
        // after a blank line.
        notice = Ui::noticeBox(this,
                               failed == 1 ? tr("%1 file could not be moved").arg(failed)
                                           : tr("%1 files could not be moved").arg(failed),
                               Ui::reasonLines(outcome.errors)
                                   + (gone.isEmpty() ? QString() : QStringLiteral("\n\n") + gone)
                                   + (note.isEmpty() ? QString() : QStringLiteral("\n\n") + note));
    }
    notice->setObjectName(QStringLiteral("organiseOutcome"));
    // open() shows the box window-modal and returns at once, so the window is not blocked while it
    // is up.
    notice->open();
}

void OrganizerView::reveal(const QModelIndex &index)
{
    // Passes the row's source URL as a local path to the file browser.
    FileBrowser::revealItem(index.data(FileListModel::SourceRole).toUrl().toLocalFile(), this);
}
