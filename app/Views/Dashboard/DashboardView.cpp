/*
 * Builds the dashboard page from DashboardVM's reads and rebuilds it whole after each changed().
 * The rebuild is deferred through a zero-interval single-shot timer, so a burst of signals
 * produces one rebuild. Each rebuild empties the scrolling column and adds the header, the hero
 * card and the insight grid, then the backup section, the alerts and the progress panel when they
 * apply. Afterwards it puts keyboard focus back on the control with the same object name. Progress
 * goes straight into the current panel, and the grid's column count follows the viewport width.
 */
#include "Views/Dashboard/DashboardView.h"

#include "Components/GradeColor.h"
#include "Components/KeyboardLanding.h"
#include "Components/Panel.h"
#include "Components/ProgressPanel.h"
#include "Components/ReflowRow.h"
#include "Components/RiskAlertCard.h"
#include "Components/SectionHeader.h"
#include "Components/SourceRowCard.h"
#include "Components/Ui.h"
#include "Views/Dashboard/DashboardVM.h"
#include "Views/Dashboard/GradeBadge.h"
#include "Views/Dashboard/PlaceholderShape.h"
#include "Views/Dashboard/ScoreBand.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes a bare child widget with a horizontal layout on it and returns the layout through the
// out-parameter for the caller to fill. vbox below does the same with a vertical layout.
QWidget *hbox(QWidget *parent, int spacing, QHBoxLayout **layout, QMargins margins = {})
{
    auto *w = new QWidget(parent);
    *layout = new QHBoxLayout(w);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return w;
}

QWidget *vbox(QWidget *parent, int spacing, QVBoxLayout **layout, QMargins margins = {})
{
    auto *w = new QWidget(parent);
    *layout = new QVBoxLayout(w);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return w;
}

}

DashboardView::DashboardView(DashboardVM *viewModel, QWidget *parent) : QWidget(parent), m_vm(viewModel)
{
    // The view takes ownership of its view model, which is destroyed with the page.
    m_vm->setParent(this);
    m_column = Ui::scrollingColumn(this, 32, 28, &m_scroll);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = m_scroll->widget();
    m_content->setObjectName(QStringLiteral("dashboardContent"));
    // Watches the viewport's resizes, so the insight grid can change between four, two and one
    // columns.
    m_scroll->viewport()->installEventFilter(this);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    // With zero interval and single-shot, the rebuild runs once control returns to the event loop.
    // Several changed() signals in one pass therefore cost one rebuild.
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &DashboardView::refresh);

    connect(m_vm, &DashboardVM::changed, this, &DashboardView::scheduleRefresh);
    // Progress updates the existing panel in place instead of rebuilding the page. Between runs
    // there is no panel to update.
    connect(m_vm, &DashboardVM::progressChanged, this, [this] {
        if (m_progressPanel)
            m_progressPanel->setProgress(m_vm->progress());
    });

    // The first build happens at once, so the page has content before appear() starts the health
    // computation and the app scan.
    refresh();
    m_vm->appear();
}

void DashboardView::scheduleRefresh()
{
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void DashboardView::refresh()
{
    // A direct call cancels any rebuild still pending, since this one covers it.
    m_refreshTimer->stop();
    const bool running = m_vm->isRunning();
    // Where the panel of a run that just ended stood, to take it out from there.
    QRect leavingRect;
    // Measured before the column is cleared, while the old panel still exists. This happens only
    // when the last build had a panel, the run has now ended and the page is on screen.
    if (m_hadProgressPanel && !running && m_progressPanel && isVisible())
        leavingRect = QRect(m_progressPanel->mapTo(m_content, QPoint(0, 0)), m_progressPanel->size());
    const QWidget *focused = QApplication::focusWidget();
    // Only the name is kept, because the focused widget is about to be destroyed. Focus outside
    // the page is left alone.
    const QString focusedName = focused && m_content->isAncestorOf(focused) ? focused->objectName() : QString();
    // Updates are turned off while the column is rebuilt, so a half-built page is never painted.
    m_content->setUpdatesEnabled(false);
    Ui::clearLayout(m_column);
    m_cards.clear();
    // Resets the grid pointer and column count, so layoutInsightCards and the resize filter ignore
    // the grid until the new one is built.
    m_insightGrid = nullptr;
    m_insightColumns = 0;

    m_column->addWidget(buildHeaderRow());
    m_column->addWidget(buildHeroCard());
    m_column->addWidget(buildInsightGrid());
    if (m_vm->destination())
        m_column->addWidget(buildBackupSection());
    if (!m_vm->alerts().isEmpty())
        m_column->addWidget(buildAlertsSection());
    if (running)
        addProgressPanel();
    // Remembered for the next rebuild. It tells addProgressPanel whether the panel is new, and
    // tells the next refresh whether a run has just ended.
    m_hadProgressPanel = running;
    m_column->addStretch(1);
    m_content->setUpdatesEnabled(true);
    keepFocusOn(focusedName);

    // Runs after the new column exists, so the leaving copy is raised above the freshly built
    // widgets.
    if (leavingRect.isValid())
        showLeavingProgressPanel(leavingRect);
}

void DashboardView::keepFocusOn(const QString &name)
{
    // The keyboard stays on the control it was on, now drawn anew ("Cancel Backup" stands for
    // "Backup Now" and back), rather than falling to the page.
    if (name.isEmpty())
        return;
    // Example: focus is on "backupNow" when a run starts. That button is no longer built, so focus
    // goes to "cancelBackup" instead.
    QStringList names{name};
    if (name == u"backupNow")
        names << QStringLiteral("cancelBackup");
    else if (name == u"cancelBackup")
        names << QStringLiteral("backupNow");
    for (const QString &candidate : std::as_const(names)) {
        if (auto *again = m_content->findChild<QWidget *>(candidate)) {
            again->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void DashboardView::addProgressPanel()
{
    m_progressPanel = new ProgressPanel(m_vm->progress(), m_content);
    m_progressPanel->setObjectName(QStringLiteral("progressPanel"));
    // A rebuild during a run that was already shown, or a rebuild of a hidden page, just places
    // the panel. Only the rebuild where a run first appears on a visible page animates it.
    if (m_hadProgressPanel || !isVisible()) {
        m_column->addWidget(m_progressPanel);
        return;
    }
    // A run that starts while the dashboard is shown brings its panel in from below. The fade
    // draws the panel through an effect of its own, and the panel's shadow is an effect too: one
    // effect cannot be drawn inside another, so the panel comes in without its shadow and takes
    // it back, and the fade steps aside, once it has come in.
    m_progressPanel->setShadow(false);
    auto *holder = new QWidget(m_content);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(m_progressPanel);
    auto *fade = new QGraphicsOpacityEffect(holder);
    fade->setOpacity(0);
    holder->setGraphicsEffect(fade);
    // Both animations last 250 ms with the same curve. The holder's top margin shrinks from 24 to
    // 0, so the panel rises 24 pixels while it fades in.
    auto *appear = new QPropertyAnimation(fade, "opacity", holder);
    appear->setDuration(250);
    appear->setStartValue(0.0);
    appear->setEndValue(1.0);
    appear->setEasingCurve(QEasingCurve::InOutQuad);
    auto *rise = new QVariantAnimation(holder);
    rise->setDuration(250);
    rise->setStartValue(24);
    rise->setEndValue(0);
    rise->setEasingCurve(QEasingCurve::InOutQuad);
    holderLayout->setContentsMargins(0, 24, 0, 0);
    connect(rise, &QVariantAnimation::valueChanged, holder,
            [holderLayout](const QVariant &v) { holderLayout->setContentsMargins(0, v.toInt(), 0, 0); });
    // The panel is held through a QPointer, since a later rebuild may delete it before the fade
    // ends. The connection has the holder as context, so it never runs after the holder and its
    // effect are gone.
    connect(appear, &QAbstractAnimation::finished, holder, [fade, panel = QPointer<ProgressPanel>(m_progressPanel)] {
        fade->setEnabled(false);
        if (panel)
            panel->setShadow(true);
    });
    // Each animation deletes itself once it stops.
    appear->start(QAbstractAnimation::DeleteWhenStopped);
    rise->start(QAbstractAnimation::DeleteWhenStopped);
    m_column->addWidget(holder);
}

void DashboardView::showLeavingProgressPanel(const QRect &where)
{
    // The ended run's panel leaves the way it came: down and fading. It stands outside the
    // column, so redraws meanwhile leave it alone, and it removes itself when done.
    auto *leaving = new ProgressPanel(m_vm->progress());
    leaving->setShadow(false); // drawn through the fade's effect, which cannot hold another
    // A child of the content widget but not of the column, so Ui::clearLayout in later refreshes
    // leaves it alone. Its geometry is set by hand instead of by the layout.
    auto *holder = new QWidget(m_content);
    holder->setObjectName(QStringLiteral("leavingProgressPanel"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(leaving);
    // The rectangle was measured in the content widget's coordinates, the same ones the holder
    // uses as its child.
    holder->setGeometry(where);
    auto *fade = new QGraphicsOpacityEffect(holder);
    fade->setOpacity(1);
    holder->setGraphicsEffect(fade);
    auto *disappear = new QPropertyAnimation(fade, "opacity", holder);
    disappear->setDuration(250);
    disappear->setStartValue(1.0);
    disappear->setEndValue(0.0);
    disappear->setEasingCurve(QEasingCurve::InOutQuad);
    auto *sink = new QPropertyAnimation(holder, "pos", holder);
    sink->setDuration(250);
    sink->setStartValue(where.topLeft());
    // Sinks 24 pixels, the reverse of the rise in addProgressPanel.
    sink->setEndValue(where.topLeft() + QPoint(0, 24));
    sink->setEasingCurve(QEasingCurve::InOutQuad);
    // Deleting the holder also takes the panel, the effect and both animations, which are all its
    // children.
    connect(disappear, &QAbstractAnimation::finished, holder, &QObject::deleteLater);
    // A child added to a widget that is already visible stays hidden until it is shown explicitly.
    holder->show();
    holder->raise();
    disappear->start();
    sink->start();
}

QWidget *DashboardView::buildHeaderRow()
{
    // Where the greeting and the buttons do not fit side by side (a large desktop font), the
    // buttons go under the greeting.
    auto *w = new ReflowRow(10, 12, m_content);
    w->setObjectName(QStringLiteral("headerRow"));

    QVBoxLayout *texts = nullptr;
    QWidget *textBox = vbox(w, 4, &texts);
    auto *greeting = Ui::label(m_vm->greeting(), Theme::TextStyle::title, Theme::Color::label, QFont::Bold);
    greeting->setObjectName(QStringLiteral("greeting"));
    texts->addWidget(greeting);
    texts->addWidget(
        Ui::label(tr("Here's how your Mac is doing."), Theme::TextStyle::subheadline, Theme::Color::secondaryLabel));
    // The texts take the spare width (stretch 1) and the buttons keep their natural width.
    w->addWidget(textBox, 1, Qt::AlignTop);

    QHBoxLayout *row = nullptr;
    QWidget *buttons = hbox(w, 10, &row);
    w->addWidget(buttons, 0, Qt::AlignTop);
    auto *quickClean = Ui::button(tr("Quick Clean"), Ui::ButtonStyle::bordered, QStringLiteral("sparkles"),
                                  Ui::ButtonSize::regular, buttons);
    quickClean->setObjectName(QStringLiteral("quickClean"));
    quickClean->setToolTip(tr("Clean safe junk items with one tap"));
    connect(quickClean, &QPushButton::clicked, m_vm, &DashboardVM::quickClean);
    row->addWidget(quickClean, 0, Qt::AlignTop);

    auto *cancel =
        Ui::button(tr("Cancel Backup"), Ui::ButtonStyle::bordered, QString(), Ui::ButtonSize::regular, buttons);
    cancel->setObjectName(QStringLiteral("cancelBackup"));
    connect(cancel, &QPushButton::clicked, m_vm, &DashboardVM::cancelBackup);
    auto *backup = Ui::button(tr("Backup Now"), Ui::ButtonStyle::prominent, QStringLiteral("arrow.clockwise"),
                              Ui::ButtonSize::regular, buttons);
    backup->setObjectName(QStringLiteral("backupNow"));
    connect(backup, &QPushButton::clicked, m_vm, &DashboardVM::startBackup);
    // One stands where the other stood, as wide as the wider: a run that starts or ends moves
    // neither "Quick Clean" nor the greeting.
    const int width = std::max(cancel->sizeHint().width(), backup->sizeHint().width());
    QPushButton *shown = m_vm->isRunning() ? cancel : backup;
    // Both buttons were built only to measure them; the one not shown is deleted at once.
    delete (m_vm->isRunning() ? backup : cancel);
    shown->setMinimumWidth(width);
    KeyboardLanding::markMain(shown);
    row->addWidget(shown, 0, Qt::AlignTop);
    return w;
}

QWidget *DashboardView::buildHeroCard()
{
    if (const auto &score = m_vm->healthScore())
        return buildLoadedHeroCard(*score);
    return buildLoadingHeroCard();
}

QWidget *DashboardView::buildLoadedHeroCard(const HealthScore &score)
{
    auto *card = new Panel(m_content);
    card->setObjectName(QStringLiteral("healthHeroCard"));
    card->setRadius(16);
    card->setFill(Theme::color(Theme::Color::controlBackground));
    // The outline takes the grade's colour at a quarter opacity.
    card->setOutline(Theme::withOpacity(Ui::gradeColor(score.grade()), 0.25), 1.5);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(24);
    row->addWidget(new GradeBadge(score, card), 0, Qt::AlignVCenter);

    QVBoxLayout *column = nullptr;
    QWidget *middle = vbox(card, 10, &column);
    auto *headline = Ui::label(HealthScore::headline(score.grade()), Theme::TextStyle::headline, Theme::Color::label,
                               QFont::DemiBold);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setWordWrap(true);
    column->addWidget(headline);
    auto *detail = Ui::label(score.detail(), Theme::TextStyle::subheadline, Theme::Color::secondaryLabel);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setWordWrap(true);
    column->addWidget(detail);
    // One under the other where a large desktop font leaves the three captions no room side by
    // side: each band keeps its whole caption.
    auto *bandRow = new ReflowRow(3, 4, middle);
    bandRow->setObjectName(QStringLiteral("bandRow"));
    // The maxima 40, 30 and 30 add up to 100 points. The stretch factors 4, 3 and 3 give each band
    // a width in proportion to its maximum.
    bandRow->addWidget(new ScoreBand(tr("Backup"), score.backupPoints(), 40, Theme::color(Theme::Color::blue)), 4);
    bandRow->addWidget(new ScoreBand(tr("Storage"), score.diskPoints(), 30, Theme::color(Theme::Color::purple)), 3);
    bandRow->addWidget(new ScoreBand(tr("Junk"), score.junkPoints(), 30, Theme::color(Theme::Color::orange)), 3);
    column->addWidget(bandRow);
    row->addWidget(middle, 1, Qt::AlignVCenter);

    auto *recalc =
        Ui::symbolButton(QStringLiteral("arrow.clockwise"), 16, Theme::color(Theme::Color::secondaryLabel), card);
    recalc->setObjectName(QStringLiteral("recalculate"));
    recalc->setToolTip(tr("Recalculate health score"));
    connect(recalc, &QPushButton::clicked, m_vm, &DashboardVM::recalculate);
    row->addWidget(recalc, 0, Qt::AlignVCenter);
    return card;
}

QWidget *DashboardView::buildLoadingHeroCard()
{
    auto *card = new Panel(m_content);
    card->setObjectName(QStringLiteral("loadingHeroCard"));
    card->setRadius(16);
    card->setFill(Theme::color(Theme::Color::controlBackground));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);
    auto *badge = new PlaceholderShape(20, 0.12, card);
    badge->setFixedSize(90, 90);
    row->addWidget(badge);
    QVBoxLayout *column = nullptr;
    QWidget *lines = vbox(card, 8, &column);
    auto *a = new PlaceholderShape(4, 0.15, lines);
    a->setFixedSize(200, 16);
    auto *b = new PlaceholderShape(4, 0.1, lines);
    // The middle bar is 12 pixels high and between 60 and 300 pixels wide.
    b->setFixedHeight(12);
    b->setMaximumWidth(300);
    b->setMinimumWidth(60);
    // The bottom bar is 6 pixels high and takes whatever width the column gives it.
    auto *c = new PlaceholderShape(3, 0.1, lines);
    c->setFixedHeight(6);
    column->addWidget(a);
    column->addWidget(b);
    column->addWidget(c);
    row->addWidget(lines, 1, Qt::AlignVCenter);
    return card;
}

QWidget *DashboardView::buildInsightGrid()
{
    auto *grid = new QWidget(m_content);
    grid->setObjectName(QStringLiteral("insightGrid"));
    m_insightGrid = new QGridLayout(grid);
    m_insightGrid->setContentsMargins(0, 0, 0, 0);
    m_insightGrid->setHorizontalSpacing(14);
    m_insightGrid->setVerticalSpacing(14);

    for (const DashboardVM::Insight &s : m_vm->insights()) {
        auto *card = new InsightCard(s.title, s.value, s.subtitle, s.icon, s.color, s.screen, grid);
        // The view model and the screen are captured by value, and the view model is the context,
        // so a click after the view model is gone does nothing.
        connect(card, &InsightCard::clicked, m_vm, [vm = m_vm, screen = s.screen] { vm->open(screen); });
        m_cards.append(card);
    }
    // Placed at once using the viewport's current width, which before the first resize may not yet
    // be the final one.
    layoutInsightCards();
    return grid;
}

int DashboardView::insightColumnsForWidth(int contentWidth) const
{
    // Four cards share one row when each can show its texts whole; where they cannot (a narrow
    // window, a larger desktop font, a long figure) two rows of two, then one card a row,
    // rather than cutting a figure short.
    int needs = 170;
    // Cards that have been destroyed are skipped.
    for (const QPointer<InsightCard> &card : m_cards)
        if (card)
            needs = qMax(needs, card->sizeHint().width());
    for (const int columns : {4, 2})
        if (contentWidth >= columns * needs + (columns - 1) * 14)
            return columns;
    return 1;
}

int DashboardView::contentWidth() const
{
    const QMargins margins = m_column->contentsMargins();
    // The viewport width less the column's side margins is the width the cards actually share.
    return m_scroll->viewport()->width() - margins.left() - margins.right();
}

void DashboardView::layoutInsightCards()
{
    if (!m_insightGrid)
        return;
    m_insightColumns = insightColumnsForWidth(contentWidth());
    // Card i goes to row i / columns and column i % columns. With two columns, cards 0 and 1 fill
    // row 0 and cards 2 and 3 fill row 1. A destroyed card leaves its slot empty.
    for (int i = 0; i < m_cards.size(); ++i)
        if (m_cards[i])
            m_insightGrid->addWidget(m_cards[i], i / m_insightColumns, i % m_insightColumns);
    // All four possible columns are reset, so columns left over from a wider layout get no stretch
    // and the used ones share the width evenly.
    for (int c = 0; c < 4; ++c)
        m_insightGrid->setColumnStretch(c, c < m_insightColumns ? 1 : 0);
}

bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    // The column count is 0 during a rebuild, so resizes in that window are ignored. Afterwards, a
    // resize rebuilds the page only when it changes the column count.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_insightColumns != 0
        && insightColumnsForWidth(contentWidth()) != m_insightColumns)
        scheduleRefresh();
    // Returns the base filter's answer, so the viewport still gets its own resize event.
    return QWidget::eventFilter(watched, event);
}

QWidget *DashboardView::buildBackupSection()
{
    QVBoxLayout *section = nullptr;
    QWidget *w = vbox(m_content, 12, &section);
    w->setObjectName(QStringLiteral("backupSection"));

    auto *heading = new SectionHeader(tr("Protected Folders"), QString(), QColor(), w);
    auto *manage = Ui::button(tr("Manage"), Ui::ButtonStyle::link, QString(), Ui::ButtonSize::regular, heading);
    manage->setObjectName(QStringLiteral("manage"));
    connect(manage, &QPushButton::clicked, m_vm, &DashboardVM::manageFolders);
    heading->setAction(manage);
    section->addWidget(heading);
    if (const QString unsaved = m_vm->unsavedNote(); !unsaved.isEmpty()) {
        auto *note = Ui::label(unsaved, Theme::TextStyle::caption, Theme::Color::orange);
        note->setObjectName(QStringLiteral("unsavedNote"));
        note->setWordWrap(true);
        note->setContentsMargins(4, 0, 4, 0);
        section->addWidget(note);
    }

    // refresh adds this section only when a destination exists, so dereferencing it here holds.
    const BackupDestination &destination = *m_vm->destination();
    QHBoxLayout *dest = nullptr;
    QWidget *destRow = hbox(w, 10, &dest, QMargins(4, 0, 4, 0));
    destRow->setObjectName(QStringLiteral("destinationRow"));
    dest->addWidget(Ui::symbol(QStringLiteral("externaldrive.fill"),
                               Theme::pixelSize(Theme::TextStyle::subheadline) + 3,
                               Theme::color(Theme::Color::secondaryLabel), destRow));
    auto *name = Ui::elidedLabel(destination.displayName(), Theme::TextStyle::subheadline, Qt::ElideMiddle);
    name->setObjectName(QStringLiteral("destinationName"));
    dest->addWidget(name);
    dest->addWidget(Ui::label(tr("\u00B7"), Theme::TextStyle::subheadline, Theme::Color::secondaryLabel));
    auto *path = Ui::elidedLabel(destination.path(), Theme::TextStyle::subheadline, Qt::ElideMiddle,
                                 Theme::Color::secondaryLabel);
    path->setObjectName(QStringLiteral("destinationPath"));
    // Only the path stretches; when the row is tight, it gives up width first by eliding in the
    // middle.
    dest->addWidget(path, 1);
    auto *change = Ui::button(tr("Change"), Ui::ButtonStyle::link, QString(), Ui::ButtonSize::regular, destRow);
    change->setObjectName(QStringLiteral("change"));
    connect(change, &QPushButton::clicked, m_vm, &DashboardVM::changeDestination);
    dest->addWidget(change);
    section->addWidget(destRow);

    QVBoxLayout *folders = nullptr;
    QWidget *folderColumn = vbox(w, 6, &folders);
    folderColumn->setObjectName(QStringLiteral("folderColumn"));
    for (const BackupSource &source : m_vm->previewSources())
        folders->addWidget(new SourceRowCard(source, {}, folderColumn));
    const QString more = m_vm->moreFoldersLine();
    if (!more.isEmpty()) {
        auto *line = Ui::label(more, Theme::TextStyle::caption, Theme::Color::secondaryLabel);
        line->setObjectName(QStringLiteral("moreFolders"));
        line->setContentsMargins(8, 0, 0, 0);
        folders->addWidget(line);
    }
    section->addWidget(folderColumn);

    // Absent while a run is in progress and before the first report.
    if (const std::optional<DashboardVM::ReportRow> report = m_vm->reportRow()) {
        auto *panel = new Panel(w);
        panel->setObjectName(QStringLiteral("lastReportRow"));
        panel->setRadius(10);
        // The same faint green whatever the outcome: the symbol and the status line say when a
        // run had warnings or was stopped.
        panel->setFill(Theme::color(Theme::Color::green, 0.06));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto *symbol = Ui::symbol(report->symbol, Theme::pixelSize(Theme::TextStyle::title3) + 3, report->color, panel);
        symbol->setObjectName(QStringLiteral("reportSymbol"));
        row->addWidget(symbol);
        QVBoxLayout *texts = nullptr;
        QWidget *textBox = vbox(panel, 2, &texts);
        auto *status = Ui::label(report->status, Theme::TextStyle::subheadline, Theme::Color::label, QFont::Medium);
        status->setObjectName(QStringLiteral("reportStatus"));
        // A larger font would otherwise widen the whole page past the window by this sentence.
        status->setWordWrap(true);
        texts->addWidget(status);
        // Its figures and its time each matter: wrapped, none is lost to a larger font.
        auto *detail = Ui::label(report->detail, Theme::TextStyle::caption, Theme::Color::secondaryLabel);
        detail->setWordWrap(true);
        detail->setObjectName(QStringLiteral("reportDetail"));
        texts->addWidget(detail);
        row->addWidget(textBox, 1);
        auto *view = Ui::button(tr("View Report"), Ui::ButtonStyle::link, QString(), Ui::ButtonSize::regular, panel);
        view->setObjectName(QStringLiteral("viewReport"));
        connect(view, &QPushButton::clicked, m_vm, &DashboardVM::viewReport);
        row->addWidget(view);
        section->addWidget(panel);
    }
    return w;
}

QWidget *DashboardView::buildAlertsSection()
{
    QVBoxLayout *section = nullptr;
    QWidget *w = vbox(m_content, 8, &section);
    w->setObjectName(QStringLiteral("alertsSection"));
    section->addWidget(new SectionHeader(tr("Attention"), QString(), QColor(), w));
    // Built only when the alert list is not empty, so the heading never stands alone.
    for (const RiskAlert &alert : m_vm->alerts())
        section->addWidget(new RiskAlertCard(alert, w));
    return w;
}

QList<InsightCard *> DashboardView::insightCards() const
{
    QList<InsightCard *> out;
    // The list holds QPointers, so destroyed cards are dropped and only live ones are returned.
    for (const auto &c : m_cards)
        if (c)
            out.append(c);
    return out;
}
