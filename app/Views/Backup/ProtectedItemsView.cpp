#include "Views/Backup/ProtectedItemsView.h"

#include "Components/Card.h"
#include "Components/MessageBoxes.h"
#include "Components/SectionHeader.h"
#include "Components/Ui.h"
#include "Views/Backup/SymbolTile.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
QWidget *rowSeparator()
{
    return Ui::divider(Theme::color(Color::secondaryLabel, 0.08));
}
}

ProtectedItemsView::ProtectedItemsView(ProtectedItemsVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    m_viewModel->setParent(this);
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 28);

    auto *reset =
        Ui::button(tr("Reset to Defaults"), Ui::ButtonStyle::bordered, QStringLiteral("arrow.counterclockwise"));
    reset->setObjectName(QStringLiteral("resetToDefaults"));
    m_reset = reset;
    connect(reset, &QPushButton::clicked, this, &ProtectedItemsView::requestReset);
    column->addLayout(Ui::screenHeader(
        tr("Choose What to Protect"),
        Ui::subtitle(tr("Sorvane recommends common folders below. You can also add your own custom folders.")), 6, reset,
        Qt::AlignTop));

    auto *recommended = new QVBoxLayout;
    recommended->setSpacing(10);
    recommended->addWidget(new SectionHeader(QStringLiteral("Recommended Folders"), QStringLiteral("star.fill"),
                                             Theme::color(Color::accent)));
    m_recommendedCard = new Card;
    m_recommendedCard->setObjectName(QStringLiteral("recommendedCard"));
    m_recommendedRows = new QVBoxLayout(m_recommendedCard);
    m_recommendedRows->setContentsMargins(0, 0, 0, 0);
    m_recommendedRows->setSpacing(0);
    recommended->addWidget(m_recommendedCard);
    column->addLayout(recommended);

    auto *custom = new QVBoxLayout;
    custom->setSpacing(10);
    auto *customHeader = new SectionHeader(QStringLiteral("Custom Folders"), QStringLiteral("folder.badge.plus"),
                                           Theme::color(Color::purple));
    auto *add = Ui::button(tr("Add Folder"), Ui::ButtonStyle::bordered, QStringLiteral("plus.circle.fill"));
    add->setObjectName(QStringLiteral("addFolder"));
    m_add = add;
    connect(add, &QPushButton::clicked, m_viewModel, &ProtectedItemsVM::pickCustomFolder);
    customHeader->setAction(add);
    custom->addWidget(customHeader);
    m_customBlock = new QVBoxLayout;
    m_customBlock->setSpacing(0);
    custom->addLayout(m_customBlock);
    column->addLayout(custom);

    column->addWidget(Ui::divider());

    auto *never = new QVBoxLayout;
    never->setSpacing(12);
    never->addWidget(new SectionHeader(tr("What Sorvane does not back up")));
    auto *neverRows = new QVBoxLayout;
    neverRows->setSpacing(8);
    for (const auto &[title, detail] : m_viewModel->notBackedUp()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("notBackedUpRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *mark = Ui::symbol(QStringLiteral("xmark.circle"), 14, Theme::color(Color::secondaryLabel));
        mark->setFixedWidth(18);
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
    column->addLayout(never);
    column->addStretch(1);

    // Only the folder lists redraw the screen; a running backup's progress must not.
    connect(m_viewModel, &ProtectedItemsVM::recommendedFoldersChanged, this, &ProtectedItemsView::refresh);
    connect(m_viewModel, &ProtectedItemsVM::customSourcesChanged, this, &ProtectedItemsView::refresh);
    refresh();
}

QWidget *ProtectedItemsView::customSourceRow(const BackupSource &source)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("customRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(14);
    auto *tile = new SymbolTile;
    tile->set(QStringLiteral("folder.fill"), Theme::color(Color::purple, 0.1), Theme::color(Color::purple));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = Ui::elidedLabel(source.displayName(), TextStyle::subheadline, Qt::ElideMiddle, Theme::Color::label,
                                 QFont::Medium);
    name->setObjectName(QStringLiteral("customName"));
    texts->addWidget(name);
    const QString path = source.url.toLocalFile();
    texts->addWidget(Ui::elidedLabel(path, TextStyle::caption, Qt::ElideMiddle, Color::secondaryLabel));
    layout->addLayout(texts, 1);
    auto *remove = Ui::removeButton(20);
    m_removeButtons << remove;
    const BackupSource copy = source;
    connect(remove, &QPushButton::clicked, this, [this, copy] { m_viewModel->removeCustomSource(copy); });
    layout->addWidget(remove);
    return row;
}

void ProtectedItemsView::requestReset()
{
    // A window-modal sheet that does not block: the flag is true exactly while it is shown.
    QPushButton *reset = nullptr;
    QPushButton *cancel = nullptr;
    QMessageBox *box = Ui::confirmationBox(
        this, tr("Reset to Defaults"),
        tr("This will re-enable Desktop, Documents, and Pictures, and remove any custom folders."), tr("Reset"), &reset,
        &cancel);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    reset->setObjectName(QStringLiteral("confirmReset"));
    cancel->setObjectName(QStringLiteral("cancelReset"));
    connect(reset, &QPushButton::clicked, m_viewModel, &ProtectedItemsVM::resetToDefaults);
    connect(box, &QDialog::finished, this, [this] { m_viewModel->setShowResetAlert(false); });
    m_viewModel->setShowResetAlert(true);
    box->open();
}

void ProtectedItemsView::refresh()
{
    const QList<RecommendedFolder> folders = m_viewModel->recommendedFolders();
    bool sameRows = folders.size() == m_rows.size();
    for (int i = 0; sameRows && i < folders.size(); ++i)
        sameRows = m_rows.at(i)->folderId() == folders.at(i).id;
    if (sameRows) {
        for (int i = 0; i < folders.size(); ++i)
            m_rows.at(i)->update(folders.at(i));
    } else {
        Ui::clearLayoutLater(m_recommendedRows);
        m_rows.clear();
        for (int i = 0; i < folders.size(); ++i) {
            if (i > 0)
                m_recommendedRows->addWidget(rowSeparator());
            auto *row = new RecommendedFolderRow(*m_viewModel, folders.at(i));
            m_rows.append(row);
            m_recommendedRows->addWidget(row);
        }
    }

    const QList<BackupSource> custom = m_viewModel->customSources();
    QList<QUuid> ids;
    for (const BackupSource &s : custom)
        ids << s.id;
    if (m_customBuilt && ids == m_customIds) {
        orderTabs();
        return;
    }
    m_customBuilt = true;
    m_customIds = ids;
    Ui::clearLayoutLater(m_customBlock);
    m_removeButtons.clear();
    if (custom.isEmpty()) {
        auto *box = Ui::panel(Theme::color(Color::controlBackground, 0.5), 10, Theme::color(Color::secondaryLabel, 0.1));
        box->setObjectName(QStringLiteral("noCustomFolders"));
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(Ui::symbol(QStringLiteral("folder.badge.plus"), 16, Theme::color(Color::secondaryLabel)));
        auto *text = Ui::label(tr("No custom folders yet. Click \"Add Folder\" to include any folder from your Mac."),
                           TextStyle::subheadline, Color::secondaryLabel);
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        m_customBlock->addWidget(box);
        orderTabs();
        return;
    }
    auto *card = new Card;
    card->setObjectName(QStringLiteral("customCard"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < custom.size(); ++i) {
        if (i > 0)
            rows->addWidget(rowSeparator());
        rows->addWidget(customSourceRow(custom.at(i)));
    }
    m_customBlock->addWidget(card);
    orderTabs();
}

// Rows made after the buttons would otherwise come last in the Tab order, whatever their place
// on the screen: the order is laid down again after every rebuild.
void ProtectedItemsView::orderTabs()
{
    QList<QWidget *> chain{m_reset};
    for (RecommendedFolderRow *row : std::as_const(m_rows))
        chain << row->switchControl();
    chain << m_add;
    for (const QPointer<QWidget> &remove : std::as_const(m_removeButtons))
        if (remove)
            chain << remove;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}
