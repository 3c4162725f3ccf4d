#include "Views/Restore/NewMacRecoveryView.h"

#include "Platform/DateText.h"
#include "Platform/DialogProvider.h"
#include "Views/Common/ScreenStyle.h"
#include "Views/Restore/ManifestFile.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ScreenStyle;

namespace {
Ui::RoundedPanel *outlinedCard(double fillOpacity = 0.5)
{
    auto *card = panel(withAlpha(controlBackground(), fillOpacity), 12, withAlpha(secondary(), 0.1));
    return card;
}

// A circle tinted with the step's colour, the symbol at its centre.
class StepBadge : public QWidget
{
public:
    StepBadge(const QString &icon, const QColor &color)
        : m_color(color)
    {
        setFixedSize(42, 42);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(symbol(icon, 20, color), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, 0.1));
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};
}

NewMacRecoveryView::NewMacRecoveryView(QWidget *parent)
    : QWidget(parent)
{
    m_steps = {
        {QStringLiteral("doc.fill"), accent(), QStringLiteral("Restore personal files"),
         QStringLiteral("Open your backup drive and copy Personal Files back to your new Mac manually, or use the Restore Browser.")},
        {QStringLiteral("terminal.fill"), purple(), QStringLiteral("Rebuild your app environment"),
         QStringLiteral("Use the recovery manifest to see which apps were installed. Reinstall via Mac App Store, Homebrew, or direct download. Sorvane does not restore app binaries.")},
        {QStringLiteral("checklist"), teal(), QStringLiteral("Review your setup checklist"),
         QStringLiteral("The manifest includes dotfile presence and shell info. Re-apply .zshrc, .gitconfig, and SSH keys from your backup.")},
    };

    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 32);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol(QStringLiteral("sparkles"), 40, accent()));
    header->addWidget(label(tr("Setting Up a New Mac"), TextStyle::title2, QColor(), QFont::Bold));
    auto *intro = subtitle(tr("Sorvane helps you pick up where you left off. Follow these steps after your first login on a new Mac."));
    header->addWidget(intro);
    column->addLayout(header);

    auto *checklist = new QVBoxLayout;
    checklist->setSpacing(14);
    for (int i = 0; i < m_steps.size(); ++i) {
        const Step &step = m_steps.at(i);
        auto *card = outlinedCard();
        card->setObjectName(QStringLiteral("stepCard"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(16);
        row->addWidget(new StepBadge(step.icon, step.color), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto *badge = panel(withAlpha(secondary(), 0.1), 6);
        auto *badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(8, 3, 8, 3);
        badgeLayout->addWidget(label(tr("Step %1").arg(i + 1), TextStyle::caption, secondary(), QFont::DemiBold));
        titleRow->addWidget(badge);
        titleRow->addWidget(label(step.title, TextStyle::subheadline, QColor(), QFont::DemiBold));
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        auto *body = label(step.body, TextStyle::subheadline, secondary());
        body->setWordWrap(true);
        texts->addWidget(body);
        row->addLayout(texts, 1);
        checklist->addWidget(card);
    }
    column->addLayout(checklist);
    column->addWidget(divider());

    auto *manifest = new QVBoxLayout;
    manifest->setSpacing(14);
    manifest->addWidget(label(tr("Recovery Manifest"), TextStyle::subheadline, secondary(), QFont::DemiBold));
    auto *explain = label(tr("Load your recovery-manifest.json to review what was on your previous Mac."),
                          TextStyle::subheadline, secondary());
    explain->setWordWrap(true);
    manifest->addWidget(explain);
    auto *load = button(tr("Load Manifest\u2026"), ButtonKind::Bordered, QStringLiteral("doc.badge.arrow.up"));
    load->setObjectName(QStringLiteral("loadManifest"));
    connect(load, &QPushButton::clicked, this, &NewMacRecoveryView::loadManifest);
    manifest->addWidget(load, 0, Qt::AlignLeft);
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
    request.canChooseDirectories = false;
    request.allowsMultipleSelection = false;
    request.prompt = QStringLiteral("Load");
    request.message = QStringLiteral("Select the recovery-manifest.json from your backup.");
    request.nameFilters = QStringList{QStringLiteral("JSON (*.json)")};
    const QList<QUrl> urls = AppPlatform::DialogProvider::current().runOpenPanel(request, this);
    if (urls.isEmpty() || urls.first().isEmpty())
        return;
    loadManifestFile(urls.first().toLocalFile());
}

void NewMacRecoveryView::loadManifestFile(const QString &path)
{
    ManifestFile::Loaded loaded = ManifestFile::load(path);
    if (loaded.manifest) {
        m_manifestData = std::move(loaded.manifest);
        m_loadError.reset();
    } else {
        m_loadError = loaded.error;
        m_manifestData.reset();
    }
    rebuildManifestSection();
}

void NewMacRecoveryView::rebuildManifestSection()
{
    clearLayoutLater(m_manifestBody);
    if (m_loadError) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("loadErrorRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(symbol(QStringLiteral("exclamationmark.circle"), 14, red()));
        auto *text = label(*m_loadError, TextStyle::caption, red());
        text->setObjectName(QStringLiteral("loadError"));
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        m_manifestBody->addWidget(row);
    }
    if (m_manifestData)
        m_manifestBody->addWidget(manifestSummary(*m_manifestData));
}

QWidget *NewMacRecoveryView::infoRow(const QString &labelText, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = label(labelText, TextStyle::subheadline, secondary());
    name->setFixedWidth(120);
    layout->addWidget(name, 0, Qt::AlignTop);
    auto *text = label(value, TextStyle::subheadline, QColor(), QFont::Medium);
    text->setObjectName(QStringLiteral("infoValue"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget *NewMacRecoveryView::manifestSummary(const BackupManifest &manifest)
{
    auto *card = outlinedCard();
    card->setObjectName(QStringLiteral("manifestSummary"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(label(tr("Summary from your previous Mac"), TextStyle::subheadline, secondary(), QFont::DemiBold));

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(infoRow(QStringLiteral("Device"), manifest.deviceName));
    rows->addWidget(infoRow(QStringLiteral("macOS"), manifest.macOSVersion));
    rows->addWidget(infoRow(QStringLiteral("Backed up"),
                            Platform::DateText::longDateShortTime(manifest.backupDate)));
    rows->addWidget(infoRow(QStringLiteral("Shell"), manifest.shellInfo));
    column->addLayout(rows);

    auto *dotfiles = new QVBoxLayout;
    dotfiles->setSpacing(8);
    dotfiles->addWidget(label(tr("Dotfiles"), TextStyle::caption, secondary(), QFont::DemiBold));
    auto *dotRow = new QHBoxLayout;
    dotRow->setSpacing(16);
    for (const auto &[name, present] : ManifestFile::sortedDotfiles(manifest)) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(symbol(present ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle"), 12,
                               present ? green() : secondary()));
        auto *text = label(name, TextStyle::caption);
        text->setObjectName(QStringLiteral("dotfileName"));
        pair->addWidget(text);
        dotRow->addLayout(pair);
    }
    dotRow->addStretch(1);
    dotfiles->addLayout(dotRow);
    column->addLayout(dotfiles);

    auto *apps = new QVBoxLayout;
    apps->setSpacing(6);
    auto *appsHeading = label(tr("Apps on previous Mac (%1)").arg(manifest.installedApps.size()), TextStyle::caption,
                              secondary(), QFont::DemiBold);
    appsHeading->setObjectName(QStringLiteral("appsHeading"));
    apps->addWidget(appsHeading);
    auto *appsText = new LineLimitedLabel(ManifestFile::appsLine(manifest.installedApps), 3);
    appsText->setFont(ScreenStyle::font(TextStyle::caption));
    ScreenStyle::setLabelColor(appsText, secondary());
    appsText->setObjectName(QStringLiteral("appsLine"));
    apps->addWidget(appsText);
    column->addLayout(apps);

    auto *notes = panel(withAlpha(secondary(), 0.07), 8);
    auto *notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(10, 10, 10, 10);
    auto *notesText = label(manifest.notes, TextStyle::caption, secondary());
    notesText->setObjectName(QStringLiteral("notes"));
    notesText->setWordWrap(true);
    notesLayout->addWidget(notesText);
    column->addWidget(notes);
    card->setMaximumWidth(640);
    return card;
}
