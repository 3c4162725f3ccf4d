/*
 * Builds the settings form as a scrolling column that is torn down and rebuilt whole each time the
 * view model reports formChanged. Its buttons only call view model actions; the resulting state
 * change comes back as formChanged, and that triggers the next rebuild. The column holds an
 * optional unsaved note, then the destination, folder and about sections, each made by formSection
 * as a header, a rounded panel of rows and an optional footer. The widgets built in one pass hold
 * copies of what they show, so nothing reads them back later.
 */
#include "Views/Settings/SettingsView.h"

#include "Components/L10n.h"
#include "Components/ReflowRow.h"
#include "Components/SectionHeader.h"
#include "Components/Ui.h"
#include "Views/Settings/SettingsVM.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
// One group of the form: a header above a rounded panel of rows, an optional footer below.
QWidget *formSection(const QString &header, const QList<QWidget *> &rows, const QString &footer,
                     const QString &objectName)
{
    // The object names given here and on rows let each part be found by name.
    auto *section = new QWidget;
    section->setObjectName(objectName);
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *title = new SectionHeader(header);
    title->setContentsMargins(8, 0, 8, 0);
    col->addWidget(title);
    auto *rowsPanel = Ui::panel(Theme::color(Color::controlBackground), 8, Theme::color(Color::secondaryLabel, 0.12));
    auto *rowsLayout = new QVBoxLayout(rowsPanel);
    rowsLayout->setContentsMargins(12, 4, 12, 4);
    rowsLayout->setSpacing(0);
    // Dividers go only between rows, so n rows get n - 1 dividers; two recommended folders, one
    // custom folder and the add row give four rows and three dividers.
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            rowsLayout->addWidget(Ui::divider(Theme::color(Color::secondaryLabel, 0.12)));
        // This overrides whatever margins the row was built with, giving each row the same 6-pixel
        // padding above and below.
        rows.at(i)->setContentsMargins(0, 6, 0, 6);
        rowsLayout->addWidget(rows.at(i));
    }
    col->addWidget(rowsPanel);
    // An empty footer adds no label at all; the about section relies on this.
    if (!footer.isEmpty()) {
        auto *foot = Ui::label(footer, TextStyle::caption, Color::secondaryLabel);
        foot->setObjectName(QStringLiteral("footer"));
        foot->setWordWrap(true);
        foot->setContentsMargins(8, 0, 8, 0);
        col->addWidget(foot);
    }
    return section;
}

// Returns the row widget and passes its layout back through the pointer, so the caller can fill
// the layout while holding the widget to place; the row has no parent until a layout takes it.
QWidget *hRow(QHBoxLayout **layout)
{
    auto *row = new QWidget;
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return row;
}

// A path on one line, shortened in the middle when the row is too narrow for it.
QWidget *oneLine(const QString &text)
{
    return Ui::elidedLabel(text, TextStyle::caption, Qt::ElideMiddle, Color::secondaryLabel);
}
}

SettingsView::SettingsView(SettingsVM *viewModel, QWidget *parent) : QWidget(parent), m_viewModel(viewModel)
{
    // Reparenting makes this view own the view model, so it is deleted with the view.
    m_viewModel->setParent(this);
    QScrollArea *scroll = nullptr;
    // The helper returns the column's layout and writes the scroll area to `scroll`; turning the
    // horizontal bar off makes long paths elide instead of widening the form.
    m_column = Ui::scrollingColumn(this, 20, 20, &scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only what the form shows rebuilds it: a running backup's progress must not.
    connect(m_viewModel, &SettingsVM::formChanged, this, &SettingsView::rebuild);
    // The first build. Later ones come only from formChanged, which does not fire for a running
    // backup's progress.
    rebuild();
}

void SettingsView::rebuild()
{
    // A rebuild can start from a click on one of the column's own buttons (removing a custom
    // folder), so the old widgets are cleared through this helper before the new ones are added.
    Ui::clearLayoutLater(m_column);
    // The note sits above everything else in the column, so it is the first thing seen.
    if (m_viewModel->isUnsaved()) {
        auto *note = Ui::label(L10n::Saving::settingsNotYetSaved(), TextStyle::caption, Color::orange);
        note->setObjectName(QStringLiteral("unsavedNote"));
        note->setWordWrap(true);
        note->setContentsMargins(8, 0, 8, 0);
        m_column->addWidget(note);
    }
    m_column->addWidget(destinationSection());
    m_column->addWidget(foldersSection());
    m_column->addWidget(aboutSection());
    m_column->addStretch(1);
}

QWidget *SettingsView::destinationSection()
{
    QHBoxLayout *layout = nullptr;
    QWidget *row = hRow(&layout);
    row->setObjectName(QStringLiteral("destinationRow"));
    // Both branches end in a button wired to the same pickDestination; only the icon, text and
    // button style differ.
    const std::optional<BackupDestination> destination = m_viewModel->destination();
    if (destination) {
        layout->addWidget(Ui::symbol(QStringLiteral("externaldrive.fill"), 18, Theme::color(Color::accent)));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = Ui::elidedLabel(destination->displayName(), TextStyle::subheadline, Qt::ElideMiddle,
                                     Theme::Color::label, QFont::Medium);
        name->setObjectName(QStringLiteral("destinationName"));
        texts->addWidget(name);
        auto *path = oneLine(destination->path());
        path->setObjectName(QStringLiteral("destinationPath"));
        texts->addWidget(path);
        layout->addLayout(texts, 1);
        auto *change = Ui::button(tr("Change"), Ui::ButtonStyle::link);
        change->setObjectName(QStringLiteral("changeDestination"));
        connect(change, &QPushButton::clicked, m_viewModel, &SettingsVM::pickDestination);
        layout->addWidget(change);
    } else {
        layout->addWidget(
            Ui::symbol(QStringLiteral("externaldrive.badge.exclamationmark"), 18, Theme::color(Color::orange)));
        auto *none = Ui::label(tr("No destination selected"), TextStyle::body, Color::secondaryLabel);
        none->setObjectName(QStringLiteral("noDestination"));
        layout->addWidget(none, 1);
        auto *choose = Ui::button(tr("Choose\u2026"), Ui::ButtonStyle::bordered);
        choose->setObjectName(QStringLiteral("chooseDestination"));
        connect(choose, &QPushButton::clicked, m_viewModel, &SettingsVM::pickDestination);
        layout->addWidget(choose);
    }
    // Two paragraphs in one footer label, separated by a blank line.
    const QString footer =
        tr("Choose an external drive or a local folder. Sorvane creates a structured Sorvane/ folder inside.")
        + QStringLiteral("\n\n")
        + tr("Cloud Backup: You can choose a local folder synced by iCloud Drive, Dropbox, OneDrive, or Google Drive. "
             "Sorvane completes the local backup; the cloud upload is handled by your sync provider.");
    return formSection(tr("Backup Destination"), {row}, footer, QStringLiteral("destinationSection"));
}

QWidget *SettingsView::foldersSection()
{
    QList<QWidget *> rows;
    // Recommended folders that are switched off never reach here. Custom folders follow the
    // recommended ones, and the add row is always last, so the panel is never empty.
    for (const RecommendedFolder &folder : m_viewModel->enabledRecommendedFolders()) {
        QHBoxLayout *layout = nullptr;
        QWidget *row = hRow(&layout);
        row->setObjectName(QStringLiteral("recommendedRow"));
        layout->addWidget(Ui::symbol(folder.icon, 16, Theme::color(Color::accent)));
        layout->addWidget(Ui::label(folder.name, TextStyle::subheadline), 1);
        layout->addWidget(Ui::label(tr("Recommended"), TextStyle::caption, Color::secondaryLabel));
        rows << row;
    }
    for (const BackupSource &source : m_viewModel->customSources()) {
        QHBoxLayout *layout = nullptr;
        QWidget *row = hRow(&layout);
        row->setObjectName(QStringLiteral("customRow"));
        layout->addWidget(Ui::symbol(QStringLiteral("folder.fill"), 16, Theme::color(Color::purple)));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(Ui::elidedLabel(source.displayName(), TextStyle::subheadline, Qt::ElideMiddle,
                                         Theme::Color::label, QFont::Medium));
        texts->addWidget(oneLine(source.url.toLocalFile()));
        layout->addLayout(texts, 1);
        auto *remove = Ui::removeButton(18);
        // customSources() returns a reference into the state's list, and the removal changes that
        // list. The lambda therefore captures its own copy of the source to pass on.
        const BackupSource copy = source;
        connect(remove, &QPushButton::clicked, this, [this, copy] { m_viewModel->removeCustomSource(copy); });
        layout->addWidget(remove);
        rows << row;
    }
    auto *add = Ui::button(tr("Add Custom Folder\u2026"), Ui::ButtonStyle::link, QStringLiteral("plus"));
    add->setObjectName(QStringLiteral("addCustomFolder"));
    connect(add, &QPushButton::clicked, m_viewModel, &SettingsVM::pickCustomFolder);
    QHBoxLayout *layout = nullptr;
    QWidget *addRow = hRow(&layout);
    layout->addWidget(add);
    layout->addStretch(1);
    rows << addRow;
    return formSection(
        tr("Protected Folders"), rows,
        tr("Manage recommended and custom folders in Protected Items. Application binaries are not included."),
        QStringLiteral("foldersSection"));
}

QWidget *SettingsView::aboutSection()
{
    // Fixed values that do not depend on the state. Only the names go through tr(); the values are
    // shown as written.
    const QList<QPair<QString, QString>> about = {
        {tr("Version"), QStringLiteral("1.0.0")},
        {tr("Engine"), QStringLiteral("Local file copy \u00B7 FileManager")},
        {tr("Encryption"), QStringLiteral("Not enabled")},
        {tr("Cloud backup"), QStringLiteral("Not available")},
    };
    QList<QWidget *> rows;
    // Each pair becomes one row, in the order listed: name on the left, a stretch, then the value
    // in the secondary colour.
    for (const auto &[name, value] : about) {
        // The value goes under its name where a large desktop font leaves it no room beside.
        auto *row = new ReflowRow(6, 2);
        row->setObjectName(QStringLiteral("aboutRow"));
        row->addWidget(Ui::label(name, TextStyle::body));
        row->addStretch(1);
        auto *v = Ui::label(value, TextStyle::body, Color::secondaryLabel);
        v->setObjectName(QStringLiteral("aboutValue"));
        row->addWidget(v);
        rows << row;
    }
    // The empty footer means the about panel has no text below it.
    return formSection(tr("About Sorvane"), rows, QString(), QStringLiteral("aboutSection"));
}
