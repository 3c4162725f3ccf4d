/*
 * Builds three stacked alternatives: a waiting card, a "no files" line and the card holding the
 * list. showLargest keeps exactly one of them visible, chosen by isLoadingLargest and whether the
 * list is empty, and refills the model and the title each time. It runs whenever the view model
 * signals new files or a change in loading; the refresh button calls loadLargestFiles directly.
 * Row buttons reach onLargestButton through the delegate's buttonClicked and are told apart by
 * name, and the trash button is disabled while a move runs.
 */
#include "Views/Storage/LargestFilesPanel.h"

#include "Components/BusyIndicator.h"
#include "Components/Card.h"
#include "Components/RowActionKeys.h"
#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Views/Storage/LargestFileRowDelegate.h"
#include "Views/Storage/LargestFilesListModel.h"
#include "Views/Storage/StorageBrowserVM.h"
#include "Views/Storage/StorageLists.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

LargestFilesPanel::LargestFilesPanel(StorageBrowserVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_vm(viewModel)
    , m_largestModel(new LargestFilesListModel(this))
    , m_largestDelegate(new LargestFileRowDelegate(m_largestModel, this))
{
    setObjectName(QStringLiteral("largestFiles"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *loading = new Card(1.0, Card::Edge::none);
    loading->setObjectName(QStringLiteral("largestLoading"));
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(20, 20, 20, 20);
    loadingRow->setSpacing(12);
    loadingRow->addWidget(new BusyIndicator(16));
    loadingRow->addWidget(Ui::label(tr("Scanning for large files…"), TextStyle::subheadline, Color::secondaryLabel));
    loadingRow->addStretch(1);
    m_largestLoading = loading;
    col->addWidget(loading);

    m_noFiles = Ui::label(tr("No files found."), TextStyle::subheadline, Color::secondaryLabel);
    m_noFiles->setObjectName(QStringLiteral("noFiles"));
    m_noFiles->setContentsMargins(20, 20, 20, 20);
    col->addWidget(m_noFiles);

    auto *cardPanel = new Card;
    cardPanel->setObjectName(QStringLiteral("largestCard"));
    auto *cardCol = new QVBoxLayout(cardPanel);
    cardCol->setContentsMargins(0, 0, 0, 2);
    cardCol->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(14, 8, 14, 8);
    // The title is elided in the middle, so a long folder name keeps its start and end.
    auto *title = Ui::elidedLabel(QString(), TextStyle::caption, Qt::ElideMiddle, Color::secondaryLabel);
    title->setObjectName(QStringLiteral("largestTitle"));
    m_largestTitle = title;
    head->addWidget(title, 1);
    auto *refresh = Ui::symbolButton(QStringLiteral("arrow.clockwise"), 12, Theme::color(Color::secondaryLabel));
    refresh->setObjectName(QStringLiteral("refreshLargest"));
    refresh->setToolTip(tr("Look again"));
    // Looking again goes straight to the view model; the panel redraws only when its signals come
    // back.
    connect(refresh, &QPushButton::clicked, m_vm, &StorageBrowserVM::loadLargestFiles);
    head->addWidget(refresh);
    cardCol->addLayout(head);
    cardCol->addWidget(Ui::divider());
    m_largestList = StorageLists::rowList(QStringLiteral("largestList"));
    m_largestList->setModel(m_largestModel);
    m_largestList->setItemDelegate(m_largestDelegate);
    cardCol->addWidget(m_largestList);
    connect(m_largestDelegate, &RowDelegate::buttonClicked, this, &LargestFilesPanel::onLargestButton);
    new RowActionKeys(m_largestList, m_largestDelegate, LargestFileRowDelegate::trashButton());
    m_largestCard = cardPanel;
    col->addWidget(cardPanel);

    connect(m_vm, &StorageBrowserVM::largestFilesChanged, this, &LargestFilesPanel::showLargest);
    connect(m_vm, &StorageBrowserVM::isLoadingLargestChanged, this, &LargestFilesPanel::showLargest);
    // The list is the connection's context, so the connection ends with it; the viewport is
    // repainted so the trash buttons show their new state at once.
    connect(m_vm, &StorageBrowserVM::isMovingChanged, m_largestList, [this] {
        m_largestDelegate->setButtonEnabled(LargestFileRowDelegate::trashButton(), !m_vm->isMoving());
        m_largestList->viewport()->update();
    });
}

void LargestFilesPanel::onLargestButton(const QModelIndex &index, const QString &name)
{
    // An index can be left over from rows since replaced; it is ignored once it lies past the
    // model's count.
    if (!index.isValid() || index.row() >= m_largestModel->rowCount())
        return;
    // A copy rather than a reference: trash shows a confirmation first, and the rows may change
    // while it is open.
    const LargeFileItem file = m_largestModel->rowAt(index.row());
    if (name == LargestFileRowDelegate::revealButton())
        m_vm->reveal(file.url, this);
    else if (name == LargestFileRowDelegate::trashButton())
        m_vm->trash(FolderSizeNode(file.name(), file.url, file.sizeBytes, false), window());
}

void LargestFilesPanel::showLargest()
{
    const bool loading = m_vm->isLoadingLargest();
    const QList<LargeFileItem> &files = m_vm->largestFiles();
    m_largestLoading->setVisible(loading);
    // Loading wins: while looking, only the waiting card is shown, whatever the list holds.
    m_noFiles->setVisible(!loading && files.isEmpty());
    m_largestCard->setVisible(!loading && !files.isEmpty());
    const std::optional<QUrl> current = m_vm->currentURL();
    // The folder's last path component, trailing slashes removed first; empty when nothing is
    // shown.
    const QString folder =
        current ? Platform::lastPathComponent(Platform::withoutTrailingSlashes(current->toLocalFile())) : QString();
    // The count is of the files actually found, which can be fewer than the limit looked for.
    m_largestTitle->setText(tr("Top %1 largest files in %2").arg(files.size()).arg(folder));
    m_largestModel->setRows(files);
    // Fitted after setRows, so the height is measured for the new rows.
    StorageLists::fitHeight(m_largestList);
}
