#include "Views/Restore/RestoreBrowserView.h"

#include "Components/EmptyStateView.h"
#include "Platform/DialogProvider.h"
#include "Platform/FileBrowser.h"
#include "Components/SectionHeader.h"
#include "Components/Ui.h"
#include "Views/Restore/SnapshotFolder.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

RestoreBrowserView::RestoreBrowserView(QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 24);

    auto *open = Ui::button(tr("Open Backup Folder"), Ui::ButtonStyle::bordered, QStringLiteral("folder.badge.gear"));
    open->setObjectName(QStringLiteral("openBackupFolder"));
    connect(open, &QPushButton::clicked, this, &RestoreBrowserView::pickBackupFolder);
    column->addLayout(
        Ui::screenHeader(tr("Restore Browser"),
                         Ui::subtitle(tr("Browse snapshots from a Sorvane backup to find your personal files.")), 4,
                         open, Qt::AlignVCenter));

    m_body = new QVBoxLayout;
    m_body->setSpacing(24);
    column->addLayout(m_body);
    column->addStretch(1);
    rebuild();
}

void RestoreBrowserView::pickBackupFolder()
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = false;
    request.prompt = QStringLiteral("Open");
    request.message = QStringLiteral("Navigate to your Sorvane/DeviceName folder on your backup drive.");
    const QList<QUrl> urls = AppPlatform::DialogProvider::current().runOpenPanel(request, this);
    if (urls.isEmpty() || urls.first().isEmpty())
        return;
    m_chosenBackupRoot = urls.first();
    loadSnapshots(urls.first());
}

void RestoreBrowserView::loadSnapshots(const QUrl &root)
{
    m_snapshots.clear();
    m_latestURL.reset();
    const SnapshotFolder::Contents contents = SnapshotFolder::read(root);
    m_latestURL = contents.latestURL;
    for (const SnapshotFolder::Found &found : contents.snapshots)
        m_snapshots.append(BackupSnapshot(found.date, found.folderURL));
    rebuild();
}

void RestoreBrowserView::openFolder(const QUrl &url)
{
    // A snapshot or latest copy is shown as a folder; an item named Latest that is a file is
    // shown in its folder rather than launched.
    FileBrowser::showFolder(url.toLocalFile(), this);
}

void RestoreBrowserView::rebuild()
{
    Ui::clearLayout(m_body);

    if (!m_chosenBackupRoot) {
        auto *empty = new EmptyStateView(
            QStringLiteral("No Backup Folder Opened"),
            QStringLiteral("Click \"Open Backup Folder\" and navigate to your Sorvane/DeviceName folder on your backup drive."),
            QStringLiteral("externaldrive.badge.timemachine"));
        empty->setObjectName(QStringLiteral("noBackupFolder"));
        empty->setFixedHeight(300);
        m_body->addWidget(empty);
        return;
    }

    auto *path = Ui::pathLabel(m_chosenBackupRoot->toLocalFile(), TextStyle::caption, Ui::kWholePath, Color::secondaryLabel);
    path->setObjectName(QStringLiteral("rootPath"));
    path->setContentsMargins(4, 0, 4, 0);
    m_body->addWidget(path);

    if (m_latestURL) {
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
        const QUrl latest = *m_latestURL;
        connect(open, &QPushButton::clicked, this, [this, latest] { openFolder(latest); });
        rowLayout->addWidget(open);
        col->addWidget(row);
        m_body->addWidget(section);
    }

    if (m_snapshots.isEmpty()) {
        auto *empty = new EmptyStateView(QStringLiteral("No Snapshots Found"),
                                         QStringLiteral("This folder doesn't appear to contain Sorvane snapshots."),
                                         QStringLiteral("clock.arrow.circlepath"));
        empty->setObjectName(QStringLiteral("noSnapshots"));
        empty->setMinimumHeight(160);
        m_body->addWidget(empty);
        return;
    }

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("snapshotSection"));
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(new SectionHeader(tr("Snapshots (%1)").arg(m_snapshots.size())));
    for (const BackupSnapshot &snapshot : m_snapshots) {
        auto *row = Ui::panel(Theme::color(Color::controlBackground, 0.5), 10);
        row->setObjectName(QStringLiteral("snapshotRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 10, 16, 10);
        rowLayout->addWidget(Ui::symbol(QStringLiteral("clock.arrow.circlepath"), 18, Theme::color(Color::accent)));
        auto *text = Ui::label(snapshot.label(), TextStyle::subheadline);
        text->setObjectName(QStringLiteral("snapshotLabel"));
        rowLayout->addWidget(text);
        rowLayout->addStretch(1);
        auto *open = Ui::button(tr("Open"), Ui::ButtonStyle::bordered);
        const QUrl folder = snapshot.folderURL;
        connect(open, &QPushButton::clicked, this, [this, folder] { openFolder(folder); });
        rowLayout->addWidget(open);
        col->addWidget(row);
    }
    m_body->addWidget(section);
}
