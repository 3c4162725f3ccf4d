/*
 * Builds the new-Mac screen: a numbered checklist of three fixed steps, then a manifest section
 * whose body is rebuilt on each change the view model signals. Load Manifest asks the dialog
 * provider for a JSON file and passes its local path to the view model, which reads it off the
 * main thread. The rebuild waits out the loading state, then adds the error row if there is a load
 * error and the summary card if there is a manifest. A flag set only by a pick lets the new
 * content scroll into view once.
 */
#include "Views/Restore/NewMacRecoveryView.h"

#include "Components/Card.h"
#include "Components/DialogProvider.h"
#include "Components/IntoView.h"
#include "Components/SectionHeader.h"
#include "Components/SymbolBadge.h"
#include "Components/Ui.h"
#include "Platform/Text/DateText.h"
#include "Platform/Text/PathText.h"
#include "Views/Restore/ManifestFile.h"
#include "Views/Restore/NewMacRecoveryVM.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

NewMacRecoveryView::NewMacRecoveryView(QWidget *parent) : QWidget(parent), m_viewModel(new NewMacRecoveryVM(this))
{
    // Connected before the body exists: changed is emitted only by a load, which needs the Load
    // button, so m_manifestBody is set when the slot first runs.
    connect(m_viewModel, &NewMacRecoveryVM::changed, this, &NewMacRecoveryView::rebuildManifestSection);
    m_steps = {
        {QStringLiteral("doc.fill"), Theme::color(Color::accent), QStringLiteral("Restore personal files"),
         QStringLiteral("Open your backup drive and copy Personal Files back to your new Mac manually, or use the "
                        "Restore Browser.")},
        {QStringLiteral("terminal.fill"), Theme::color(Color::purple), QStringLiteral("Rebuild your app environment"),
         QStringLiteral("Use the recovery manifest to see which apps were installed. Reinstall via Mac App Store, "
                        "Homebrew, or direct download. Sorvane does not restore app binaries.")},
        {QStringLiteral("checklist"), Theme::color(Color::teal), QStringLiteral("Review your setup checklist"),
         QStringLiteral("The manifest includes dotfile presence and shell info. Re-apply .zshrc, .gitconfig, and SSH "
                        "keys from your backup.")},
    };

    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 32);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(Ui::symbol(QStringLiteral("sparkles"), 40, Theme::color(Color::accent)));
    header->addWidget(Ui::label(tr("Setting Up a New Mac"), TextStyle::title2, Color::label, QFont::Bold));
    auto *intro = Ui::subtitle(
        tr("Sorvane helps you pick up where you left off. Follow these steps after your first login on a new Mac."));
    header->addWidget(intro);
    column->addLayout(header);

    auto *checklist = new QVBoxLayout;
    checklist->setSpacing(14);
    // i + 1 numbers the cards from one, so the three steps read Step 1 to Step 3 in list order.
    for (int i = 0; i < m_steps.size(); ++i) {
        const Step &step = m_steps.at(i);
        auto *card = new Card(0.5);
        card->setObjectName(QStringLiteral("stepCard"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(16);
        row->addWidget(new SymbolBadge(step.icon, step.color, 42, 20), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        // The number sits in its own tinted panel, top-aligned so it stays level with the first
        // line of a wrapping title.
        auto *badge = Ui::panel(Theme::color(Color::secondaryLabel, 0.1), 6);
        auto *badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(8, 3, 8, 3);
        badgeLayout->addWidget(
            Ui::label(tr("Step %1").arg(i + 1), TextStyle::caption, Color::secondaryLabel, QFont::DemiBold));
        titleRow->addWidget(badge, 0, Qt::AlignTop);
        // Wraps rather than widen the card where a large desktop font makes it long.
        titleRow->addWidget(Ui::wrappingLabel(step.title, TextStyle::subheadline, Color::label, QFont::DemiBold), 1);
        texts->addLayout(titleRow);
        auto *body = Ui::label(step.body, TextStyle::subheadline, Color::secondaryLabel);
        body->setWordWrap(true);
        texts->addWidget(body);
        row->addLayout(texts, 1);
        checklist->addWidget(card);
    }
    column->addLayout(checklist);
    column->addWidget(Ui::divider());

    auto *manifest = new QVBoxLayout;
    manifest->setSpacing(14);
    manifest->addWidget(new SectionHeader(tr("Recovery Manifest")));
    auto *explain = Ui::label(tr("Load your recovery-manifest.json to review what was on your previous Mac."),
                              TextStyle::subheadline, Color::secondaryLabel);
    explain->setWordWrap(true);
    manifest->addWidget(explain);
    auto *load = Ui::button(tr("Load Manifest\u2026"), Ui::ButtonStyle::bordered, QStringLiteral("doc.badge.arrow.up"));
    load->setObjectName(QStringLiteral("loadManifest"));
    // The button only opens the panel; the reading and the rebuild follow from the view model's
    // changed signal.
    connect(load, &QPushButton::clicked, this, &NewMacRecoveryView::loadManifest);
    manifest->addWidget(load, 0, Qt::AlignLeft);
    // Kept as a member because only this layout is emptied and refilled on each rebuild; the
    // heading, text and button above it are built once.
    m_manifestBody = new QVBoxLayout;
    m_manifestBody->setSpacing(14);
    manifest->addLayout(m_manifestBody);
    column->addLayout(manifest);
    column->addStretch(1);
}

void NewMacRecoveryView::loadManifest()
{
    AppPlatform::OpenPanelRequest request;
    request.canChooseFiles = true;
    // Only files can be picked and the filter offers .json files; the load itself still checks the
    // kind, size and format of the file.
    request.canChooseDirectories = false;
    request.prompt = QStringLiteral("Load");
    request.message = QStringLiteral("Select the recovery-manifest.json from your backup.");
    request.nameFilters = QStringList{QStringLiteral("JSON (*.json)")};
    // A cancelled panel yields no URL, so nothing is read and the flag is left as it was.
    if (const std::optional<QUrl> manifest = AppPlatform::DialogProvider::current().chooseOne(request, this)) {
        // Set before the load so the rebuild after this read scrolls its result into view; changes
        // not started from here do not scroll.
        m_showWhenRead = true;
        m_viewModel->load(manifest->toLocalFile());
    }
}

// The view model is this widget's child, so the reference stays valid while the widget lives,
// though what it holds changes with each load.
const std::optional<BackupManifest> &NewMacRecoveryView::manifestData() const
{
    return m_viewModel->manifest();
}

const std::optional<QString> &NewMacRecoveryView::loadError() const
{
    return m_viewModel->loadError();
}

void NewMacRecoveryView::rebuildManifestSection()
{
    // What is shown stays while another manifest is read.
    if (m_viewModel->isLoading())
        return;
    // Old rows go before new ones are added; with neither error nor manifest the section is left
    // empty.
    Ui::clearLayoutLater(m_manifestBody);
    const std::optional<QString> &loadError = m_viewModel->loadError();
    if (loadError) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("loadErrorRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Ui::symbol(QStringLiteral("exclamationmark.circle"), 14, Theme::color(Color::red)));
        // The reason names the file picked.
        auto *text = Ui::label(Platform::visibleText(*loadError), TextStyle::caption, Color::red);
        text->setObjectName(QStringLiteral("loadError"));
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        m_manifestBody->addWidget(row);
    }
    if (const std::optional<BackupManifest> &manifest = m_viewModel->manifest())
        m_manifestBody->addWidget(manifestSummary(*manifest));
    // What the user asked to read lies below the button they asked with, out of sight in a
    // small window: it comes into view, the error before the summary it leaves standing.
    if (m_showWhenRead) {
        // Cleared first so only the rebuild after a pick scrolls; later rebuilds leave the scroll
        // position where the user put it.
        m_showWhenRead = false;
        // Item 0 is the first row added above, the error row when there is one; an empty body or a
        // non-widget item scrolls nothing.
        if (m_manifestBody->count() > 0 && m_manifestBody->itemAt(0)->widget())
            IntoView::showSettled(m_manifestBody->itemAt(0)->widget());
    }
}

QWidget *NewMacRecoveryView::infoRow(const QString &labelText, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = Ui::label(labelText, TextStyle::subheadline, Color::secondaryLabel);
    // A fixed 120-pixel name column lines up the values of all four rows, whatever the length of
    // each name.
    name->setFixedWidth(120);
    layout->addWidget(name, 0, Qt::AlignTop);
    // A device's or a shell's name from another machine stays on its line, as every name does.
    auto *text = Ui::label(Platform::visibleText(value), TextStyle::subheadline, Color::label, QFont::Medium);
    text->setObjectName(QStringLiteral("infoValue"));
    // Values can be selected so a device name or shell can be copied; word wrap lets a long one
    // take more lines rather than widen the card.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget *NewMacRecoveryView::manifestSummary(const BackupManifest &manifest)
{
    auto *card = new Card(0.5);
    card->setObjectName(QStringLiteral("manifestSummary"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new SectionHeader(tr("Summary from your previous Mac")));

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(infoRow(QStringLiteral("Device"), manifest.deviceName));
    rows->addWidget(infoRow(QStringLiteral("macOS"), manifest.macOSVersion));
    // Only the date is formatted here; device, macOS and shell are the manifest's own text, passed
    // through visibleText in infoRow.
    rows->addWidget(infoRow(QStringLiteral("Backed up"), Platform::DateText::longDateShortTime(manifest.backupDate)));
    rows->addWidget(infoRow(QStringLiteral("Shell"), manifest.shellInfo));
    column->addLayout(rows);

    auto *dotfiles = new QVBoxLayout;
    dotfiles->setSpacing(8);
    dotfiles->addWidget(Ui::label(tr("Dotfiles"), TextStyle::caption, Color::secondaryLabel, QFont::DemiBold));
    auto *dotRow = new QHBoxLayout;
    dotRow->setSpacing(16);
    // sortedDotfiles gives a stable row ordered by name, e.g. .gitconfig before .zshrc, whatever
    // order the manifest stores them in.
    for (const auto &[name, present] : ManifestFile::sortedDotfiles(manifest)) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(4);
        // Present entries get a green filled check, absent ones a cross in the secondary colour,
        // so each state reads at a glance.
        pair->addWidget(Ui::symbol(present ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle"),
                                   12, Theme::color(present ? Color::green : Color::secondaryLabel)));
        auto *text = Ui::label(Platform::visibleText(name), TextStyle::caption);
        text->setObjectName(QStringLiteral("dotfileName"));
        pair->addWidget(text);
        dotRow->addLayout(pair);
    }
    dotRow->addStretch(1);
    dotfiles->addLayout(dotRow);
    column->addLayout(dotfiles);

    auto *apps = new QVBoxLayout;
    apps->setSpacing(6);
    // The heading counts every app, while appsLine shows at most the first 20: with 35 apps it
    // reads (35) above 20 names.
    auto *appsHeading = Ui::label(tr("Apps on previous Mac (%1)").arg(manifest.installedApps.size()),
                                  TextStyle::caption, Color::secondaryLabel, QFont::DemiBold);
    appsHeading->setObjectName(QStringLiteral("appsHeading"));
    apps->addWidget(appsHeading);
    auto *appsText =
        Ui::wrappedLabel(ManifestFile::appsLine(manifest.installedApps), TextStyle::caption, 3, Color::secondaryLabel);
    appsText->setObjectName(QStringLiteral("appsLine"));
    apps->addWidget(appsText);
    column->addLayout(apps);

    auto *notes = Ui::panel(Theme::color(Color::secondaryLabel, 0.07), 8);
    auto *notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(10, 10, 10, 10);
    auto *notesText = Ui::label(Platform::visibleParagraphs(manifest.notes), TextStyle::caption, Color::secondaryLabel);
    notesText->setObjectName(QStringLiteral("notes"));
    notesText->setWordWrap(true);
    notesLayout->addWidget(notesText);
    column->addWidget(notes);
    // Capped at 640 pixels so on a wide window the card's lines stay short enough to read.
    card->setMaximumWidth(640);
    return card;
}
