#include "Views/Review/ActivityLogView.h"

#include "Components/EmptyStateView.h"
#include "Components/FocusRing.h"
#include "Components/MessageBoxes.h"
#include "Components/ReflowRow.h"
#include "Components/StyledListView.h"
#include "Components/Ui.h"
#include "Platform/Text/PathText.h"
#include "Services/ActivityStore.h"
#include "Views/Review/ActivityListModel.h"
#include "Views/Review/ActivityLogVM.h"
#include "Views/Review/ActivityRowDelegate.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

ActivityLogView::ActivityLogView(QWidget *parent) : ActivityLogView(ActivityStore::shared(), parent) { }

ActivityLogView::ActivityLogView(ActivityStore &store, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new ActivityLogVM(store, this))
    , m_model(new ActivityListModel(this))
{
    build();
    connect(m_viewModel, &ActivityLogVM::changed, this, &ActivityLogView::refresh);
    connect(m_viewModel, &ActivityLogVM::clearEnded, this, [this](const ActivityLogVM::Result &result) {
        if (result.outcome == ActivityLogVM::Outcome::failed)
            Ui::noticeBox(this, tr("The activity log could not be cleared"),
                          tr("Its entries are kept. %1").arg(Platform::visibleText(result.error)))
                ->open();
    });
    connect(m_viewModel, &ActivityLogVM::exportEnded, this, &ActivityLogView::exportEnded);
    // The log as it is when the screen is built; the screen is built anew on every visit. The
    // load runs off the window's thread and announces a change when it starts and when it ends,
    // which fills the screen.
    m_viewModel->load();
}

void ActivityLogView::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    column->addWidget(Ui::divider());

    // One line or two, only while there is something to say of the log's extent.
    m_extentNote = Ui::label(QString(), TextStyle::caption, Color::secondaryLabel);
    m_extentNote->setObjectName(QStringLiteral("extentNote"));
    m_extentNote->setWordWrap(true);
    m_extentNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_extentNote->setContentsMargins(20, 8, 20, 8);
    m_extentNote->hide();
    column->addWidget(m_extentNote);

    column->addWidget(makeContent(), 1);
}

QWidget *ActivityLogView::makeToolbar()
{
    // The filter and the buttons go under the title where a large desktop font leaves them no
    // room beside it.
    auto *toolbar = new ReflowRow(12, 8);
    toolbar->setMargins(QMargins(20, 12, 20, 12));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Ui::label(tr("Activity Log"), TextStyle::headline, Color::label, QFont::DemiBold));
    m_summary = Ui::label(QString(), TextStyle::caption, Color::secondaryLabel);
    m_summary->setObjectName(QStringLiteral("summaryLine"));
    titles->addWidget(m_summary);
    toolbar->addLayout(titles, 1);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(12);
    toolbar->addLayout(tools);
    addFilter(tools);
    addLogButtons(tools);
    return toolbar;
}

void ActivityLogView::addFilter(QBoxLayout *tools)
{
    auto *filterLabel = Ui::label(tr("Filter"), TextStyle::subheadline);
    tools->addWidget(filterLabel);
    m_filter = new QComboBox;
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setFixedWidth(Theme::scaled(160));
    m_filter->addItem(tr("All"), -1);
    m_filter->insertSeparator(1);
    for (ActivityEntry::Kind kind : ActivityEntry::allCases())
        m_filter->addItem(AppPlatform::Symbols::icon(ActivityRowDelegate::symbol(kind),
                                                     Theme::color(Color::secondaryLabel), 14),
                          ActivityEntry::rawValue(kind), int(kind));
    filterLabel->setBuddy(m_filter);
    new FocusRing(m_filter, 4);
    tools->addWidget(m_filter);
    connect(m_filter, &QComboBox::activated, this, [this](int at) {
        const int kind = m_filter->itemData(at).toInt();
        m_viewModel->setFilterKind(kind < 0 ? std::nullopt : std::optional(static_cast<ActivityEntry::Kind>(kind)));
    });
}

void ActivityLogView::addLogButtons(QBoxLayout *tools)
{
    auto *exportButton = Ui::button(tr("Export"), Ui::ButtonStyle::bordered, QStringLiteral("square.and.arrow.up"));
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setToolTip(tr("Export log as CSV"));
    connect(exportButton, &QPushButton::clicked, this, &ActivityLogView::exportLog);
    tools->addWidget(exportButton);
    auto *clearButton = Ui::symbolButton(QStringLiteral("trash"), 16, Theme::color(Color::secondaryLabel));
    clearButton->setObjectName(QStringLiteral("clear"));
    clearButton->setToolTip(tr("Clear activity log"));
    clearButton->setAccessibleName(tr("Clear activity log"));
    connect(clearButton, &QPushButton::clicked, this, &ActivityLogView::clearLog);
    tools->addWidget(clearButton);
}

QWidget *ActivityLogView::makeContent()
{
    m_content = new QStackedWidget;
    EmptyStateView::Look look;
    look.symbolOpacity = 0.3;
    look.spacing = 14;
    look.textSpacing = 14;
    look.messageStyle = Theme::TextStyle::subheadline;
    look.messageWidth = 380;
    m_empty = new EmptyStateView(tr("No activity yet"),
                                 tr("Actions from Backup, Junk Cleaner, Organizer, and App Manager will appear here."),
                                 QStringLiteral("clock.arrow.circlepath"), look);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_content->addWidget(m_empty);

    m_noMatchPage = new QWidget;
    m_noMatchPage->setObjectName(QStringLiteral("noMatchPage"));
    auto *noMatch = new QVBoxLayout(m_noMatchPage);
    noMatch->addStretch(1);
    m_noMatch = Ui::label(QString(), TextStyle::headline, Color::secondaryLabel);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    noMatch->addWidget(m_noMatch);
    noMatch->addStretch(1);
    m_content->addWidget(m_noMatchPage);

    m_list = new StyledListView(QStringLiteral("activityList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ActivityRowDelegate(m_list, m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are laid out again for a new width: a detail may wrap onto a second line. A list
    // laid out top to bottom does so on its own only when it grows taller or shorter; one that
    // wraps its items' text, for a new width too (its scroll bar coming, the sidebar widening).
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_content->addWidget(m_list);
    return m_content;
}

void ActivityLogView::refresh()
{
    m_summary->setText(m_viewModel->summaryLine());
    const std::optional<ActivityEntry::Kind> kind = m_viewModel->filterKind();
    const int at = m_filter->findData(kind ? int(*kind) : -1);
    if (at >= 0)
        m_filter->setCurrentIndex(at);

    const QString note = m_viewModel->extentNote();
    m_extentNote->setText(note);
    m_extentNote->setVisible(!note.isEmpty());

    const QList<ActivityLogVM::Day> days = m_viewModel->grouped();
    m_model->setDays(days);
    if (m_viewModel->entries().isEmpty() && m_viewModel->isLoading()) {
        // Not "No activity yet" before the log has been read.
        m_noMatch->setText(tr("Reading the activity log"));
        m_content->setCurrentWidget(m_noMatchPage);
    } else if (m_viewModel->entries().isEmpty() && m_viewModel->readInPart()) {
        // Not "No activity yet": there is activity, only none of it could be read.
        m_noMatch->setText(tr("No entries could be read"));
        m_content->setCurrentWidget(m_noMatchPage);
    } else if (m_viewModel->entries().isEmpty()) {
        m_content->setCurrentWidget(m_empty);
    } else if (days.isEmpty()) {
        m_noMatch->setText(tr("No %1 entries").arg(kind ? ActivityEntry::rawValue(*kind) : QString()));
        m_content->setCurrentWidget(m_noMatchPage);
    } else {
        m_content->setCurrentWidget(m_list);
    }
}

void ActivityLogView::clearLog()
{
    m_viewModel->clear(this);
}

void ActivityLogView::exportLog()
{
    m_viewModel->exportCSV(this);
}

void ActivityLogView::exportEnded(const ActivityLogVM::Result &result)
{
    if (result.outcome != ActivityLogVM::Outcome::failed)
        return;
    // The system's reason names the file already, as a rule; the file is named once.
    const QString message = Platform::visibleText(
        result.error.contains(result.path) ? result.error
                                           : tr("\"%1\" could not be written. %2").arg(result.path, result.error));
    Ui::noticeBox(this, tr("The activity log could not be exported"), message)->open();
}
