/*
 * Builds the restore browser: a header with the Open Backup Folder button, an area above the list
 * rebuilt from the chosen folder, and a snapshot list backed by SnapshotListModel and drawn by
 * SnapshotRowDelegate. The button goes to the view model, whose signals call showRoot and
 * showSnapshots; both also run once at construction, so the screen starts on its empty state. The
 * list is sized to all its rows so the page, not the list, scrolls, and every way of opening a
 * snapshot or the latest copy goes through openFolder.
 */
#include "Views/Restore/RestoreBrowserView.h"

#include "Components/EmptyStateView.h"
#include "Components/FileBrowser.h"
#include "Components/ReflowRow.h"
#include "Components/SectionHeader.h"
#include "Components/StyledListView.h"
#include "Components/Ui.h"
#include "Views/Restore/RestoreBrowserVM.h"
#include "Views/Restore/SnapshotListModel.h"
#include "Views/Restore/SnapshotRowDelegate.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

RestoreBrowserView::RestoreBrowserView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new RestoreBrowserVM(this))
    , m_model(new SnapshotListModel(this))
    , m_delegate(new SnapshotRowDelegate(this))
{
    // page receives the scroll area so the current row can be kept in view by scrolling the page,
    // as the list never scrolls itself.
    QScrollArea *page = nullptr;
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 24, &page);

    auto *open = Ui::button(tr("Open Backup Folder"), Ui::ButtonStyle::bordered, QStringLiteral("folder.badge.gear"));
    open->setObjectName(QStringLiteral("openBackupFolder"));
    // The view model opens the panel itself, so the view learns of a new folder only through its
    // signals.
    connect(open, &QPushButton::clicked, m_viewModel, &RestoreBrowserVM::pickBackupFolder);
    m_openBackupFolder = open;
    column->addWidget(
        Ui::screenHeader(tr("Restore Browser"),
                         Ui::subtitle(tr("Browse snapshots from a Sorvane backup to find your personal files.")), 4,
                         open, Qt::AlignVCenter, 24));

    auto *body = new QVBoxLayout;
    body->setSpacing(24);
    m_rootArea = new QVBoxLayout;
    m_rootArea->setSpacing(24);
    body->addLayout(m_rootArea);

    m_snapshotSection = new QWidget;
    m_snapshotSection->setObjectName(QStringLiteral("snapshotSection"));
    auto *section = new QVBoxLayout(m_snapshotSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    // The title starts empty; showSnapshots sets it to the count each time the list changes.
    auto *header = new SectionHeader(QString());
    m_snapshotTitle = header->titleLabel();
    m_snapshotTitle->setObjectName(QStringLiteral("snapshotTitle"));
    section->addWidget(header);
    // The rows grow the list to their full height; the screen scrolls, not the list.
    m_list = new StyledListView(QStringLiteral("snapshotList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setFocusPolicy(Qt::TabFocus);
    Ui::keepCurrentRowInView(m_list, page);
    section->addWidget(m_list);
    body->addWidget(m_snapshotSection);
    column->addLayout(body);
    column->addStretch(1);

    // The delegate reports every row button by name, so only the open button's clicks open the
    // folder stored under FolderRole.
    connect(m_delegate, &RowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &name) {
        if (name == SnapshotRowDelegate::openButton())
            openFolder(index.data(SnapshotListModel::FolderRole).toUrl());
    });
    // Return on the row the keyboard is on opens it, like its button.
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { openFolder(index.data(SnapshotListModel::FolderRole).toUrl()); });
    // The view model emits the root change before the snapshot change and has stored all three
    // values by then, so showRoot already sees the new snapshots and latest copy.
    connect(m_viewModel, &RestoreBrowserVM::chosenBackupRootChanged, this, &RestoreBrowserView::showRoot);
    connect(m_viewModel, &RestoreBrowserVM::snapshotsChanged, this, &RestoreBrowserView::showSnapshots);
    // Drawn once with the view model's initial empty state: the no-folder message shows and the
    // snapshot section is hidden.
    showRoot();
    showSnapshots();
}

std::optional<QUrl> RestoreBrowserView::chosenBackupRoot() const
{
    return m_viewModel->chosenBackupRoot();
}

const QList<BackupSnapshot> &RestoreBrowserView::snapshots() const
{
    return m_viewModel->snapshots();
}

std::optional<QUrl> RestoreBrowserView::latestURL() const
{
    return m_viewModel->latestURL();
}

void RestoreBrowserView::openFolder(const QUrl &url)
{
    // A snapshot or latest copy is shown as a folder; an item named Latest that is a file is
    // shown in its folder rather than launched.
    FileBrowser::showFolder(url.toLocalFile(), this);
}

// What stands above the list: the folder opened, its latest copy, or why there is nothing to
// list. The view model changes the folder, its latest copy and its snapshots in one step.
void RestoreBrowserView::showRoot()
{
    Ui::clearLayout(m_rootArea);
    const std::optional<QUrl> root = m_viewModel->chosenBackupRoot();
    // Without a folder only the prompt is shown; the latest row and the no-snapshots message need
    // a folder.
    if (!root) {
        auto *empty = new EmptyStateView(
            QStringLiteral("No Backup Folder Opened"),
            QStringLiteral(
                "Click \"Open Backup Folder\" and navigate to your Sorvane/DeviceName folder on your backup drive."),
            QStringLiteral("externaldrive.badge.timemachine"));
        empty->setObjectName(QStringLiteral("noBackupFolder"));
        empty->setFixedHeight(300);
        m_rootArea->addWidget(empty);
        return;
    }

    auto *path = Ui::pathLabel(root->toLocalFile(), TextStyle::caption, Ui::kWholePath, Color::secondaryLabel);
    path->setObjectName(QStringLiteral("rootPath"));
    path->setContentsMargins(4, 0, 4, 0);
    m_rootArea->addWidget(path);

    if (const std::optional<QUrl> latest = m_viewModel->latestURL()) {
        auto *section = new QWidget;
        section->setObjectName(QStringLiteral("latestSection"));
        auto *col = new QVBoxLayout(section);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        col->addWidget(new SectionHeader(tr("Latest Backup")));
        auto *row = Ui::panel(Theme::color(Color::green, 0.07), 12);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 12, 16, 12);
        rowLayout->addWidget(Ui::symbol(QStringLiteral("clock.badge.checkmark"), 18, Theme::color(Color::green)));
        rowLayout->addWidget(Ui::label(tr("Latest/"), TextStyle::subheadline));
        rowLayout->addStretch(1);
        auto *open = Ui::button(tr("Open in Finder"), Ui::ButtonStyle::bordered);
        open->setObjectName(QStringLiteral("openLatest"));
        // latest is captured by value, so the button opens the copy it was built for; the next
        // showRoot replaces the button anyway.
        connect(open, &QPushButton::clicked, this, [this, latest] { openFolder(*latest); });
        rowLayout->addWidget(open);
        col->addWidget(row);
        m_rootArea->addWidget(section);
        // Made after the list, the button would come after it to Tab; it stands above it.
        Ui::chainTabOrder({m_openBackupFolder, open, m_list});
    }

    // An opened folder without snapshots gets this message while showSnapshots hides the list
    // section, so the two never show together.
    if (m_viewModel->snapshots().isEmpty()) {
        auto *empty = new EmptyStateView(QStringLiteral("No Snapshots Found"),
                                         QStringLiteral("This folder doesn't appear to contain Sorvane snapshots."),
                                         QStringLiteral("clock.arrow.circlepath"));
        empty->setObjectName(QStringLiteral("noSnapshots"));
        empty->setMinimumHeight(160);
        m_rootArea->addWidget(empty);
    }
}

void RestoreBrowserView::showSnapshots()
{
    const QList<BackupSnapshot> &snapshots = m_viewModel->snapshots();
    // Model, title and visibility all follow the same list: two snapshots give two rows under
    // Snapshots (2), none hides the section.
    m_model->setRows(snapshots);
    m_snapshotTitle->setText(tr("Snapshots (%1)").arg(snapshots.size()));
    m_snapshotSection->setVisible(!snapshots.isEmpty());
    fitListHeight();
}

void RestoreBrowserView::fitListHeight()
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_list->sizeHintForRow(row);
    // The height is the sum of the row hints plus the frame at top and bottom: for example three
    // rows of 44 with a 1-pixel frame give 134.
    m_list->setFixedHeight(height + 2 * m_list->frameWidth());
}
