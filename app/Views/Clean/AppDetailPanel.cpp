/*
 * Builds the detail column for one app: a header, usage figures, an App Store section, associated
 * files, and action buttons with an error line. The constructor takes over the view model by
 * parenting it to the panel and lays out the fixed parts once. Two areas, m_storeArea and
 * m_leftoverArea, are emptied and rebuilt by showStoreSection and showLeftovers whenever the view
 * model signals a change. Every show method runs once at construction, and only then does
 * loadLeftovers start the scan. Removal goes through the view model; its removed signal puts a
 * notice over the window and then calls the onRemoved callback.
 */
#include "Views/Clean/AppDetailPanel.h"

#include "Components/BusyIndicator.h"
#include "Components/Card.h"
#include "Components/FileBrowser.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/SectionHeader.h"
#include "Components/Ui.h"
#include "Platform/BundleIcon.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"
#include "Views/Clean/AppDetailVM.h"
#include "Views/Clean/UsageCategoryLook.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using Theme::Color;
using Theme::TextStyle;

namespace {
// Around the panel's column at the usual desktop font.
constexpr int kMargin = 28;

// The icon is drawn into a pixmap of size × ratio device pixels with that ratio set. At ratio 2, a
// 56-point icon gets 112 pixels, so it stays sharp on a high-density screen.
QPixmap roundedIcon(const QIcon &icon, int size, qreal radius, qreal ratio)
{
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    // The pixmap starts transparent, so the corners cut off by the clip show the background behind
    // the label.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    // Clipping to the rounded square trims the icon's own corners to a radius of 12 when called
    // from the header.
    painter.setClipPath(shape);
    painter.drawPixmap(QRect(0, 0, size, size), icon.pixmap(QSize(size, size), ratio));
    return out;
}

// A row of the leftover kinds' or the store's details: a symbol and a text in the caption size.
QWidget *captionLabel(const QString &symbol, const QString &text, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(Ui::symbol(symbol, 10, Theme::color(Color::secondaryLabel)));
    // Shortened in the middle: a seller or a genre keeps both its ends.
    auto *label = Ui::elidedLabel(text, TextStyle::caption, Qt::ElideMiddle, Color::secondaryLabel);
    label->setObjectName(QStringLiteral("text"));
    row->addWidget(label, 1);
    return box;
}

// Returns the section widget and hands back its column through `column`, so the caller can add
// rows under the header.
QWidget *sectionBox(QVBoxLayout **column, QWidget *header)
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(header);
    *column = layout;
    return section;
}

// A row with a small spinning indicator and a note, inset like the boxes it stands in for.
QWidget *busyRow(const QString &text, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(new BusyIndicator(14));
    layout->addWidget(Ui::label(text, TextStyle::subheadline, Color::secondaryLabel));
    layout->addStretch(1);
    return row;
}

}

AppDetailPanel::AppDetailPanel(AppDetailVM *viewModel, OnRemoved onRemoved, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_onRemoved(std::move(onRemoved))
{
    // With the panel as parent, the view model is deleted together with the panel.
    m_viewModel->setParent(this);
    setObjectName(QStringLiteral("appDetailPanel"));
    // The panel is a narrow column: its scroll bar comes into its margin, not out of its content,
    // and a larger desktop font takes its room from the margin before the texts lose theirs.
    const int margin = std::clamp(2 * kMargin - Theme::scaled(kMargin), 14, kMargin);
    QVBoxLayout *column = Ui::scrollingColumn(this, margin, 24, nullptr, Ui::ScrollBarRoom::inMargin);
    column->addWidget(header());
    column->addWidget(usageSection());

    QVBoxLayout *store = nullptr;
    // Only the header of the App Store section is fixed; what goes under it lives in m_storeArea
    // and is rebuilt.
    column->addWidget(sectionBox(&store, new SectionHeader(tr("About This App"), QStringLiteral("info.circle.fill"),
                                                           Theme::color(Color::teal))));
    m_storeArea = new QVBoxLayout;
    m_storeArea->setSpacing(12);
    store->addLayout(m_storeArea);

    QVBoxLayout *files = nullptr;
    column->addWidget(sectionBox(&files, new SectionHeader(tr("Associated Files"), QStringLiteral("folder.fill"),
                                                           Theme::color(Color::orange))));
    m_leftoverArea = new QVBoxLayout;
    m_leftoverArea->setSpacing(12);
    files->addLayout(m_leftoverArea);

    column->addSpacing(4);
    column->addWidget(actionBar());
    m_removalError = Ui::label(QString(), TextStyle::subheadline, Color::red);
    m_removalError->setObjectName(QStringLiteral("removalError"));
    m_removalError->setWordWrap(true);
    column->addWidget(m_removalError);
    column->addStretch(1);

    // These connections come after both areas exist, so a signal never reaches a show method
    // before its layout is there.
    connect(m_viewModel, &AppDetailVM::storeChanged, this, &AppDetailPanel::showStoreSection);
    connect(m_viewModel, &AppDetailVM::leftoversChanged, this, &AppDetailPanel::showLeftovers);
    connect(m_viewModel, &AppDetailVM::removalErrorChanged, this, &AppDetailPanel::showRemovalError);
    // The panel may be gone once the callback has run (its creator drops it), so nothing of the
    // panel is touched after it.
    connect(m_viewModel, &AppDetailVM::removed, this, [this](const AppInfo &removed) {
        // The panel closes with the removal, so the note goes over the window, which stays.
        // One line for each leftover that stayed and for the note, one below the other.
        QStringList notes = m_viewModel->leftoversThatStayed();
        // The record note comes after the leftovers that stayed and is added only when it has
        // text.
        if (!m_viewModel->recordNote().isEmpty())
            notes << m_viewModel->recordNote();
        // Every note goes through visibleText before it is shown.
        for (QString &note : notes)
            note = Platform::visibleText(note);
        const int leftoversGone = m_viewModel->leftoversGone();
        // One gone leftover gets the singular sentence. For example, 3 gives "3 leftover files
        // were already gone…".
        if (leftoversGone > 0)
            notes << (leftoversGone == 1
                          ? tr("1 leftover file was already gone (moved by another program).")
                          : tr("%1 leftover files were already gone (moved by another program).").arg(leftoversGone));
        const QString name = Platform::visibleText(removed.name());
        // When the app itself was already gone, this single sentence replaces all the notes
        // gathered above.
        if (m_viewModel->wasAlreadyGone())
            notes = QStringList{tr("Another program moved it first, so nothing was moved to the Trash. Its "
                                   "associated files stay where they are.")};
        // With no notes, no box appears and only the callback runs.
        if (!notes.isEmpty()) {
            // The box is given window() and not the panel, because the panel may be dropped by the
            // callback below.
            QMessageBox *notice = Ui::noticeBox(window(),
                                                m_viewModel->wasAlreadyGone()
                                                    ? tr("\"%1\" was already gone").arg(name)
                                                    : tr("\"%1\" was moved to the Trash").arg(name),
                                                notes.join(u'\n'));
            notice->setObjectName(QStringLiteral("recordNote"));
            // open() does not wait for an answer, so the lambda goes on at once to the callback.
            notice->open();
        }
        // The callback runs last, so nothing of the panel is read after the creator may have
        // dropped it.
        if (m_onRemoved)
            m_onRemoved(removed);
    });
    // Builds both areas and the error line from the view model's present state before any change
    // arrives.
    showStoreSection();
    showLeftovers();
    showRemovalError();
    // The scan starts only after the busy row or the list is built and the change signal is
    // connected.
    m_viewModel->loadLeftovers();
}

const AppInfo &AppDetailPanel::app() const
{
    return m_viewModel->app();
}

QWidget *AppDetailPanel::header()
{
    const AppInfo &app = m_viewModel->app();
    // The icon stands above the texts where a large desktop font leaves them no room beside it.
    auto *row = new ReflowRow(14, 12);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(56, 56);
    // The icon is rendered once, at the device pixel ratio the panel has when it is built.
    icon->setPixmap(roundedIcon(AppPlatform::bundleIcon(app.url().toLocalFile()), 56, 12, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *name = Ui::elidedLabel(app.name(), TextStyle::title2, Qt::ElideMiddle, Color::label, QFont::Bold);
    name->setObjectName(QStringLiteral("appName"));
    texts->addWidget(name);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(8);
    // An app with no version shows no version text, and the category tag follows straight on.
    if (!app.version().isEmpty()) {
        auto *version = Ui::elidedLabel(QStringLiteral("v") + app.version(), TextStyle::subheadline, Qt::ElideRight,
                                        Color::secondaryLabel);
        version->setObjectName(QStringLiteral("appVersion"));
        tags->addWidget(version);
    }
    const AppInfo::UsageCategory category = app.usageCategory();
    auto *tag = Ui::panel(UsageCategoryLook::color(category, 0.1), 6);
    tag->setObjectName(QStringLiteral("categoryTag"));
    auto *tagLayout = new QHBoxLayout(tag);
    tagLayout->setContentsMargins(8, 3, 8, 3);
    // The tag's text is the category's raw value, coloured by UsageCategoryLook to match the tag's
    // tinted fill.
    auto *tagText = Ui::label(AppInfo::rawValue(category), TextStyle::caption, Color::label, QFont::DemiBold);
    tagText->setObjectName(QStringLiteral("categoryText"));
    Ui::setLabelColor(tagText, UsageCategoryLook::color(category));
    tagLayout->addWidget(tagText);
    tags->addWidget(tag);
    tags->addStretch(1);
    texts->addLayout(tags);

    auto *path = Ui::pathLabel(app.url().toLocalFile(), TextStyle::caption, 1, Color::secondaryLabel);
    path->setObjectName(QStringLiteral("appPath"));
    texts->addWidget(path);
    row->addLayout(texts, 1);
    return row;
}

QWidget *AppDetailPanel::figure(const QString &label, const QString &value, const QString &symbol, const QColor &color,
                                const QString &name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(Ui::symbol(symbol, 13, color), 0, Qt::AlignHCenter);
    // Never cut: a figure cut short ("6 mo…", "Unkn…") says nothing. Where a large desktop font
    // leaves the three no room for one line each, a value goes on between its words onto a
    // second line, and it keeps the width of its longest word.
    auto *valueLabel = Ui::wrappingLabel(value, TextStyle::subheadline, Color::label, QFont::DemiBold);
    int widestWord = 0;
    // The minimum width is the widest word plus one. For "6 months", this is the width of "months"
    // + 1, so no word is ever cut.
    for (const QString &word : value.split(u' ', Qt::SkipEmptyParts))
        widestWord = qMax(widestWord, valueLabel->fontMetrics().horizontalAdvance(word) + 1);
    valueLabel->setMinimumWidth(widestWord);
    valueLabel->setObjectName(name);
    valueLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(valueLabel);
    // Two lines where a large desktop font leaves the three figures no room for one.
    auto *caption = Ui::wrappingLabel(label, TextStyle::caption2, Color::secondaryLabel);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return box;
}

QWidget *AppDetailPanel::usageSection()
{
    const AppInfo &app = m_viewModel->app();
    QVBoxLayout *column = nullptr;
    QWidget *section = sectionBox(&column, new SectionHeader(tr("Usage"), QStringLiteral("chart.bar.fill"),
                                                             Theme::color(Color::blue)));

    auto *figures = new Card;
    figures->setObjectName(QStringLiteral("usageFigures"));
    auto *inside = new QVBoxLayout(figures);
    inside->setContentsMargins(0, 0, 0, 0);
    // One under the other where a large desktop font leaves the three values no room side by
    // side: each keeps its whole text. Less room at the sides than above and below: the three
    // keep more of their width in a narrow window.
    auto *row = new ReflowRow(0, 12);
    row->setMargins(QMargins(8, 14, 8, 14));
    inside->addWidget(row);
    const auto divider = [] {
        auto *line = new QFrame;
        line->setFixedSize(1, 40);
        line->setAutoFillBackground(true);
        QPalette p = line->palette();
        p.setColor(QPalette::Window, Theme::color(Color::separator));
        line->setPalette(p);
        return line;
    };
    row->addWidget(figure(tr("Last Opened"), app.lastUsedFormatted(), QStringLiteral("clock.fill"),
                          Theme::color(Color::blue), QStringLiteral("lastOpened")),
                   1);
    row->addSeparator(divider());
    // A count of zero shows "Never" instead of "0".
    row->addWidget(figure(tr("Times Opened"), app.useCount() == 0 ? tr("Never") : QString::number(app.useCount()),
                          QStringLiteral("arrow.clockwise"), Theme::color(Color::purple),
                          QStringLiteral("timesOpened")),
                   1);
    row->addSeparator(divider());
    row->addWidget(figure(tr("Installed"), app.installedFormatted(), QStringLiteral("calendar"),
                          Theme::color(Color::green), QStringLiteral("installed")),
                   1);
    column->addWidget(figures);

    const AppInfo::UsageCategory category = app.usageCategory();
    auto *explanation = Ui::panel(UsageCategoryLook::color(category, 0.06), 10);
    explanation->setObjectName(QStringLiteral("usageExplanation"));
    auto *explanationRow = new QHBoxLayout(explanation);
    explanationRow->setContentsMargins(12, 12, 12, 12);
    explanationRow->setSpacing(10);
    auto *symbol = Ui::symbol(UsageCategoryLook::symbol(category), 13, UsageCategoryLook::color(category));
    symbol->setObjectName(QStringLiteral("usageSymbol"));
    explanationRow->addWidget(symbol, 0, Qt::AlignTop);
    auto *description = Ui::label(app.usageDescription(), TextStyle::subheadline, Color::secondaryLabel);
    description->setObjectName(QStringLiteral("usageDescription"));
    description->setWordWrap(true);
    explanationRow->addWidget(description, 1);
    column->addWidget(explanation);
    return section;
}

void AppDetailPanel::showStoreSection()
{
    // The old widgets are cleared out before the new ones are added, so the area shows only one
    // state at a time.
    Ui::clearLayoutLater(m_storeArea);
    // There are three states: store details when present, a busy row while the lookup runs, and
    // otherwise the lookup button.
    if (const std::optional<iTunesAppInfo> &info = m_viewModel->itunesInfo()) {
        auto *box = new Card;
        box->setObjectName(QStringLiteral("storeResult"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);
        // The meta row is built only when there is a seller or a genre. A rating alone is not
        // shown.
        if (!info->sellerName.isEmpty() || !info->genre.isEmpty()) {
            // One under the other where a large desktop font leaves them no room side by side.
            auto *meta = new ReflowRow(12, 6);
            if (!info->sellerName.isEmpty())
                meta->addWidget(
                    captionLabel(QStringLiteral("person.fill"), info->sellerName, QStringLiteral("storeSeller")));
            if (!info->genre.isEmpty())
                meta->addWidget(captionLabel(QStringLiteral("tag.fill"), info->genre, QStringLiteral("storeGenre")));
            // The rating is shown only with both an average and a count above zero. For example,
            // 4.56 with 120 ratings reads "4.6 (120)".
            if (info->averageRating && info->ratingCount && *info->ratingCount > 0)
                meta->addWidget(captionLabel(QStringLiteral("star.fill"),
                                             QString::asprintf("%.1f (%lld)", *info->averageRating,
                                                               static_cast<long long>(*info->ratingCount)),
                                             QStringLiteral("storeRating")));
            meta->addStretch(1);
            column->addWidget(meta);
        }
        auto *description = Ui::wrappedLabel(info->description, TextStyle::subheadline, 8, Color::label);
        description->setObjectName(QStringLiteral("storeDescription"));
        // Keeps the line breaks in the store's description text.
        description->setKeepsLineBreaks(true);
        column->addWidget(description);
        m_storeArea->addWidget(box);
        return;
    }
    if (m_viewModel->isLoadingiTunes()) {
        m_storeArea->addWidget(busyRow(tr("Looking up on App Store…"), QStringLiteral("storeLoading")));
        return;
    }
    auto *lookUp = Ui::button(tr("Look Up on App Store"), Ui::ButtonStyle::bordered, QStringLiteral("magnifyingglass"));
    lookUp->setObjectName(QStringLiteral("storeLookUp"));
    lookUp->setFont(Theme::font(TextStyle::subheadline, QFont::Medium));
    // When a lookup has run and found nothing, the button stays disabled and the "Not found" note
    // appears under it.
    lookUp->setEnabled(!m_viewModel->itunesLookedUp());
    connect(lookUp, &QPushButton::clicked, m_viewModel, &AppDetailVM::fetchDescription);
    m_storeArea->addWidget(lookUp, 0, Qt::AlignLeft);
    if (m_viewModel->itunesLookedUp()) {
        auto *note = Ui::label(tr("Not found on the Mac App Store."), TextStyle::caption, Color::secondaryLabel);
        note->setObjectName(QStringLiteral("storeNotFound"));
        m_storeArea->addWidget(note);
    }
    // The widgets have just been replaced, so the tab order is rebuilt to follow the layout.
    Ui::tabOrderAsLaidOut(this);
}

void AppDetailPanel::showLeftovers()
{
    Ui::clearLayoutLater(m_leftoverArea);
    // While the scan runs, a busy row stands in place of the list.
    if (m_viewModel->isLoadingLeftovers()) {
        m_leftoverArea->addWidget(busyRow(tr("Scanning for leftover files…"), QStringLiteral("leftoversScanning")));
        return;
    }
    const QList<AppLeftover> &leftovers = m_viewModel->leftovers();
    if (leftovers.isEmpty()) {
        // The empty state is a card with no edge, unlike the list's card.
        auto *box = new Card(1.0, Card::Edge::none);
        box->setObjectName(QStringLiteral("leftoversEmpty"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(14, 14, 14, 14);
        row->addWidget(Ui::label(tr("No leftover files found."), TextStyle::subheadline, Color::secondaryLabel), 1);
        m_leftoverArea->addWidget(box);
        return;
    }
    auto *box = new Card;
    box->setObjectName(QStringLiteral("leftoverList"));
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    for (qsizetype i = 0; i < leftovers.size(); ++i) {
        rows->addWidget(leftoverRow(leftovers.at(i)));
        // A divider follows every row except the one whose id matches the last entry's.
        if (leftovers.at(i).id != leftovers.last().id) {
            auto *divider = new QHBoxLayout;
            divider->setContentsMargins(44, 0, 0, 0);
            divider->addWidget(Ui::divider());
            rows->addLayout(divider);
        }
    }
    m_leftoverArea->addWidget(box);
    // The total is the view model's byte count, formatted as a size.
    auto *total = Ui::label(tr("Total: %1").arg(Platform::formatByteCount(m_viewModel->totalLeftoverBytes())),
                            TextStyle::caption, Color::secondaryLabel, QFont::Medium);
    total->setObjectName(QStringLiteral("leftoverTotal"));
    m_leftoverArea->addWidget(total, 0, Qt::AlignLeft);
    Ui::tabOrderAsLaidOut(this);
}

QWidget *AppDetailPanel::leftoverRow(const AppLeftover &leftover)
{
    // The size and its button go under the path where a large desktop font leaves them no room.
    auto *rowWidget = new ReflowRow(10, 4);
    rowWidget->setObjectName(QStringLiteral("leftoverRow"));
    rowWidget->setMargins(QMargins(12, 8, 12, 8));
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    rowWidget->addLayout(row, 1);

    auto *tile = Ui::panel(Theme::color(Color::orange, 0.1), 6);
    tile->setFixedSize(28, 28);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto *symbol = Ui::symbol(AppLeftover::icon(leftover.kind), 12, Theme::color(Color::orange));
    symbol->setObjectName(QStringLiteral("kindSymbol"));
    tileLayout->addWidget(symbol, 0, Qt::AlignCenter);
    row->addWidget(tile);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *kind = Ui::label(AppLeftover::rawValue(leftover.kind), TextStyle::caption, Color::label, QFont::Medium);
    kind->setObjectName(QStringLiteral("kindText"));
    texts->addWidget(kind);
    // The path is captured by value, so the reveal button still has it after the leftover list is
    // replaced.
    const QString path = leftover.url.toLocalFile();
    auto *pathLabel = Ui::pathLabel(path, TextStyle::caption2, 1, Color::secondaryLabel);
    pathLabel->setObjectName(QStringLiteral("leftoverPath"));
    texts->addWidget(pathLabel);
    row->addLayout(texts, 1);

    auto *trailing = new QHBoxLayout;
    trailing->setSpacing(10);
    rowWidget->addLayout(trailing);
    auto *size = Ui::label(leftover.formattedSize(), TextStyle::caption, Color::secondaryLabel);
    size->setObjectName(QStringLiteral("leftoverSize"));
    trailing->addWidget(size);

    auto *reveal = Ui::symbolButton(QStringLiteral("arrow.up.forward.square"), 13, Theme::color(Color::secondaryLabel));
    reveal->setObjectName(QStringLiteral("revealLeftover"));
    reveal->setToolTip(tr("Reveal in Finder"));
    // Opens the folder that contains the leftover, not the leftover itself.
    connect(reveal, &QPushButton::clicked, this,
            [this, path] { FileBrowser::showFolder(QFileInfo(path).path(), this); });
    trailing->addWidget(reveal);
    return rowWidget;
}

QWidget *AppDetailPanel::actionBar()
{
    // "Remove…" goes under "Reveal in Finder" where a large desktop font leaves it no room beside.
    auto *bar = new ReflowRow(12, 12);
    ReflowRow *row = bar;
    auto *reveal = Ui::button(tr("Reveal in Finder"), Ui::ButtonStyle::bordered, QStringLiteral("folder"));
    reveal->setObjectName(QStringLiteral("revealApp"));
    connect(reveal, &QPushButton::clicked, this,
            [this] { FileBrowser::showFolder(QFileInfo(m_viewModel->app().url().toLocalFile()).path(), this); });
    row->addWidget(reveal, 1, Qt::AlignLeft);
    auto *remove = Ui::button(tr("Remove…"), Ui::ButtonStyle::borderedDestructive, QStringLiteral("trash"));
    remove->setObjectName(QStringLiteral("removeApp"));
    connect(remove, &QPushButton::clicked, this, [this] { m_viewModel->requestRemoval(this); });
    // Once answered, the removal runs until it is told: no second one starts meanwhile.
    connect(m_viewModel, &AppDetailVM::isRemovingChanged, remove,
            [this, remove] { remove->setEnabled(!m_viewModel->isRemoving()); });
    row->addWidget(remove);
    return bar;
}

void AppDetailPanel::showRemovalError()
{
    // Its own lines stay: the sentence, then the reason the move gave.
    m_removalError->setText(Platform::visibleParagraphs(m_viewModel->removalError()));
    // The error line is hidden when there is no error, so it takes no room under the buttons.
    m_removalError->setVisible(!m_viewModel->removalError().isEmpty());
}
