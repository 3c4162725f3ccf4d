#include "Views/Settings/SettingsView.h"

#include "State/AppState.h"
#include "Views/Common/ScreenStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ScreenStyle;

namespace {
// One group of the form: a header above a rounded panel of rows, an optional footer below.
QWidget *formSection(const QString &header, const QList<QWidget *> &rows, const QString &footer,
                     const QString &objectName)
{
    auto *section = new QWidget;
    section->setObjectName(objectName);
    auto *col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *title = label(header, TextStyle::subheadline, secondary(), QFont::DemiBold);
    title->setContentsMargins(8, 0, 8, 0);
    col->addWidget(title);
    auto *rowsPanel = panel(controlBackground(), 8, withAlpha(secondary(), 0.12));
    auto *rowsLayout = new QVBoxLayout(rowsPanel);
    rowsLayout->setContentsMargins(12, 4, 12, 4);
    rowsLayout->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            rowsLayout->addWidget(divider(withAlpha(secondary(), 0.12)));
        rows.at(i)->setContentsMargins(0, 6, 0, 6);
        rowsLayout->addWidget(rows.at(i));
    }
    col->addWidget(rowsPanel);
    if (!footer.isEmpty()) {
        auto *foot = label(footer, TextStyle::caption, secondary());
        foot->setObjectName(QStringLiteral("footer"));
        foot->setWordWrap(true);
        foot->setContentsMargins(8, 0, 8, 0);
        col->addWidget(foot);
    }
    return section;
}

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
    return elidedPath(text);
}
}

SettingsView::SettingsView(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    QScrollArea *scroll = nullptr;
    m_column = Ui::scrollingColumn(this, 20, 20, &scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only what the form shows rebuilds it: a running backup's progress must not.
    connect(&m_state, &AppState::selectedDestinationChanged, this, &SettingsView::rebuild);
    connect(&m_state, &AppState::recommendedFoldersChanged, this, &SettingsView::rebuild);
    connect(&m_state, &AppState::customSourcesChanged, this, &SettingsView::rebuild);
    rebuild();
}

void SettingsView::rebuild()
{
    clearLayoutLater(m_column);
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
    const std::optional<BackupDestination> destination = m_state.selectedDestination();
    if (destination) {
        layout->addWidget(symbol(QStringLiteral("externaldrive.fill"), 18, accent()));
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
        auto *change = button(tr("Change"), ButtonKind::Link);
        change->setObjectName(QStringLiteral("changeDestination"));
        connect(change, &QPushButton::clicked, this, [this] { m_state.pickDestination(); });
        layout->addWidget(change);
    } else {
        layout->addWidget(symbol(QStringLiteral("externaldrive.badge.exclamationmark"), 18, orange()));
        auto *none = label(tr("No destination selected"), TextStyle::body, secondary());
        none->setObjectName(QStringLiteral("noDestination"));
        layout->addWidget(none, 1);
        auto *choose = button(tr("Choose\u2026"), ButtonKind::Bordered);
        choose->setObjectName(QStringLiteral("chooseDestination"));
        connect(choose, &QPushButton::clicked, this, [this] { m_state.pickDestination(); });
        layout->addWidget(choose);
    }
    const QString footer =
        tr("Choose an external drive or a local folder. Sorvane creates a structured Sorvane/ folder inside.") +
        QStringLiteral("\n\n") +
        tr("Cloud Backup: You can choose a local folder synced by iCloud Drive, Dropbox, OneDrive, or Google Drive. "
           "Sorvane completes the local backup; the cloud upload is handled by your sync provider.");
    return formSection(tr("Backup Destination"), {row}, footer, QStringLiteral("destinationSection"));
}

QWidget *SettingsView::foldersSection()
{
    QList<QWidget *> rows;
    for (const RecommendedFolder &folder : m_state.recommendedFolders()) {
        if (!folder.isEnabled)
            continue;
        QHBoxLayout *layout = nullptr;
        QWidget *row = hRow(&layout);
        row->setObjectName(QStringLiteral("recommendedRow"));
        layout->addWidget(symbol(folder.icon, 16, accent()));
        layout->addWidget(label(folder.name, TextStyle::subheadline), 1);
        layout->addWidget(label(tr("Recommended"), TextStyle::caption, secondary()));
        rows << row;
    }
    for (const BackupSource &source : m_state.customSources()) {
        QHBoxLayout *layout = nullptr;
        QWidget *row = hRow(&layout);
        row->setObjectName(QStringLiteral("customRow"));
        layout->addWidget(symbol(QStringLiteral("folder.fill"), 16, purple()));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(Ui::elidedLabel(source.displayName(), TextStyle::subheadline, Qt::ElideMiddle,
                                         Theme::Color::label, QFont::Medium));
        texts->addWidget(oneLine(source.url.toLocalFile()));
        layout->addLayout(texts, 1);
        auto *remove = removeButton(18);
        const BackupSource copy = source;
        connect(remove, &QPushButton::clicked, this, [this, copy] { m_state.removeCustomSource(copy); });
        layout->addWidget(remove);
        rows << row;
    }
    auto *add = button(tr("Add Custom Folder\u2026"), ButtonKind::Link, QStringLiteral("plus"));
    add->setObjectName(QStringLiteral("addCustomFolder"));
    connect(add, &QPushButton::clicked, this, [this] { m_state.pickCustomFolder(); });
    QHBoxLayout *layout = nullptr;
    QWidget *addRow = hRow(&layout);
    layout->addWidget(add);
    layout->addStretch(1);
    rows << addRow;
    return formSection(tr("Protected Folders"), rows,
                       tr("Manage recommended and custom folders in Protected Items. Application binaries are not included."),
                       QStringLiteral("foldersSection"));
}

QWidget *SettingsView::aboutSection()
{
    const QList<QPair<QString, QString>> about = {
        {tr("Version"), QStringLiteral("1.0.0")},
        {tr("Engine"), QStringLiteral("Local file copy \u00B7 FileManager")},
        {tr("Encryption"), QStringLiteral("Not enabled")},
        {tr("Cloud backup"), QStringLiteral("Not available")},
    };
    QList<QWidget *> rows;
    for (const auto &[name, value] : about) {
        QHBoxLayout *layout = nullptr;
        QWidget *row = hRow(&layout);
        row->setObjectName(QStringLiteral("aboutRow"));
        layout->addWidget(label(name, TextStyle::body));
        layout->addStretch(1);
        auto *v = label(value, TextStyle::body, secondary());
        v->setObjectName(QStringLiteral("aboutValue"));
        layout->addWidget(v);
        rows << row;
    }
    return formSection(tr("About Sorvane"), rows, QString(), QStringLiteral("aboutSection"));
}
