/*
 * The full scan screen: a header with the last scan's time and a scan button, above three pages,
 * of which refresh shows exactly one: idle before any report, scanning while a scan runs, and
 * results otherwise. The view takes ownership of its view model and redraws whenever that model
 * emits changed. The results page is a summary banner over a finding list whose height is fixed to
 * the sum of its rows, so the outer scroll area does the scrolling. A finding's button and the
 * list's activation both go to act, which opens a screen through the view model or opens a web
 * address.
 */
#include "Views/Review/ScanResultsView.h"

#include "Components/BusyIndicator.h"
#include "Components/GradeColor.h"
#include "Components/KeyboardLanding.h"
#include "Components/ReflowRow.h"
#include "Components/StatePage.h"
#include "Components/StyledListView.h"
#include "Components/Ui.h"
#include "Platform/Opener.h"
#include "Platform/Text/DateText.h"
#include "Views/Review/FindingAction.h"
#include "Views/Review/FindingListModel.h"
#include "Views/Review/FindingRowDelegate.h"
#include "Views/Review/ScanResultsVM.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using Theme::Color;
using Theme::TextStyle;

namespace {
QWidget *centredColumn(const QList<QWidget *> &items, int spacing)
{
    // Each page is a StatePage with 60 pixels above and below; labels go in as lines up to 400
    // pixels wide, and any other widget is centred.
    auto *page = new StatePage(spacing, StatePage::Placement::top);
    page->setMargins(QMargins(0, 60, 0, 60));
    for (QWidget *item : items) {
        if (auto *label = qobject_cast<QLabel *>(item))
            page->addLine(label, 400);
        else
            page->addCentred(item);
    }
    return page;
}
}

ScanResultsView::ScanResultsView(ScanResultsVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new FindingListModel(viewModel->screenNamed(), this))
    , m_delegate(new FindingRowDelegate(this))
{
    // Reparented to the view, so the view model is deleted along with the screen.
    m_viewModel->setParent(this);
    QScrollArea *page = nullptr;
    QVBoxLayout *column = Ui::scrollingColumn(this, 32, 24, &page);

    column->addWidget(buildHeader());
    column->addWidget(buildIdle());
    column->addWidget(buildScanning());
    column->addWidget(buildResults());
    column->addStretch(1);
    Ui::keepCurrentRowInView(m_list, page);

    // Only the action button's name leads to act; other button names are ignored.
    connect(m_delegate, &RowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &name) {
        if (name == FindingRowDelegate::actionButton())
            act(index);
    });
    // Activating a finding row works like pressing its button.
    connect(m_list, &QListView::activated, this, &ScanResultsView::act);
    connect(m_viewModel, &ScanResultsVM::changed, this, &ScanResultsView::refresh);
    // Called once here so the pages start in the view model's current state.
    refresh();
}

// The title with the time of the last scan, and "Full Scan".
QWidget *ScanResultsView::buildHeader()
{
    m_scanButton = Ui::button(tr("Full Scan"), Ui::ButtonStyle::prominent, QStringLiteral("magnifyingglass"));
    m_scanButton->setObjectName(QStringLiteral("fullScan"));
    // At least 110 pixels wide, and never narrower than its size with "Full Scan"; refresh changes
    // its text while scanning.
    m_scanButton->setMinimumWidth(qMax(110, m_scanButton->sizeHint().width()));
    connect(m_scanButton, &QPushButton::clicked, this, &ScanResultsView::startScan);
    // Where the keys go back to once a scan they started is over.
    KeyboardLanding::markMain(m_scanButton);
    m_subtitle = Ui::subtitle(QString());
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    return Ui::screenHeader(tr("Scan Results"), m_subtitle, 4, m_scanButton, Qt::AlignVCenter, 24);
}

// Before the first scan: what a scan checks, and a button to start one.
QWidget *ScanResultsView::buildIdle()
{
    auto *start = Ui::button(tr("Start Full Scan"), Ui::ButtonStyle::prominent, QStringLiteral("magnifyingglass"),
                             Ui::ButtonSize::large);
    start->setObjectName(QStringLiteral("startFullScan"));
    connect(start, &QPushButton::clicked, this, &ScanResultsView::startScan);
    m_idle = centredColumn(
        {Ui::symbol(QStringLiteral("magnifyingglass.circle"), 56, Theme::color(Color::secondaryLabel, 0.35)),
         Ui::label(tr("Ready to scan"), TextStyle::title2, Color::label, QFont::DemiBold),
         Ui::label(
             tr("Tap Full Scan to check junk files, unused apps, storage pressure, and backup status all at once."),
             TextStyle::subheadline, Color::secondaryLabel),
         start},
        20);
    m_idle->setObjectName(QStringLiteral("idleState"));
    return m_idle;
}

// While a scan runs.
QWidget *ScanResultsView::buildScanning()
{
    m_scanning = centredColumn({new BusyIndicator(40), Ui::label(tr("Scanning your Mac…"), TextStyle::headline),
                                Ui::label(tr("Checking junk files, apps, storage, and backup health."),
                                          TextStyle::subheadline, Color::secondaryLabel)},
                               20);
    m_scanning->setObjectName(QStringLiteral("scanningState"));
    return m_scanning;
}

// The report: its summary banner over the findings.
QWidget *ScanResultsView::buildResults()
{
    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("results"));
    auto *results = new QVBoxLayout(m_results);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(24);
    results->addWidget(buildSummaryBanner());
    results->addWidget(buildFindingList());
    return m_results;
}

// The health grade in its badge, beside the headline, the count of findings and what can be
// freed.
QWidget *ScanResultsView::buildSummaryBanner()
{
    auto *banner = Ui::panel(Theme::color(Color::controlBackground), 16, Theme::color(Color::secondaryLabel, 0.1));
    banner->setObjectName(QStringLiteral("summaryBanner"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(20, 20, 20, 20);
    bannerRow->setSpacing(20);
    m_badge = Ui::panel(Theme::color(Color::green), 16);
    m_badge->setObjectName(QStringLiteral("healthBadge"));
    auto *badge = new QVBoxLayout(m_badge);
    badge->setContentsMargins(0, 6, 0, 6);
    badge->setSpacing(2);
    // The grade is drawn at a fixed 36 pixels, whatever the text style's size.
    m_grade = Ui::label(QString(), TextStyle::largeTitle, Color::labelOnAccent, QFont::Bold);
    m_grade->setObjectName(QStringLiteral("grade"));
    QFont gradeFont = m_grade->font();
    gradeFont.setPixelSize(36);
    m_grade->setFont(gradeFont);
    m_grade->setAlignment(Qt::AlignCenter);
    auto *health = Ui::label(tr("Health"), TextStyle::caption2, Color::labelOnAccent, QFont::DemiBold);
    Ui::setLabelColor(health, Theme::color(Color::labelOnAccent, 0.8));
    health->setAlignment(Qt::AlignCenter);
    badge->addWidget(m_grade);
    badge->addWidget(health);
    // A square as large as its texts need, and never below its usual size: a large desktop font
    // would otherwise cut "Health" off below the grade.
    const QMargins margins = badge->contentsMargins();
    // For example, with margins of 6, a grade 44 tall, a spacing of 2 and "Health" 14 tall: 6 + 44
    // + 2 + 14 + 6 = 72. A "Health" width of 50 gives 50 + 12 = 62, so the side is max(70, 72, 62)
    // = 72.
    const int tall = margins.top() + m_grade->sizeHint().height() + badge->spacing() + health->sizeHint().height()
                     + margins.bottom();
    // The top margin stands in for the badge's side margins, so the text gets the same space at
    // each side as above it.
    const int wide = health->sizeHint().width() + 2 * margins.top();
    const int side = std::max({70, tall, wide});
    m_badge->setFixedSize(side, side);
    bannerRow->addWidget(m_badge);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(6);
    m_headline = Ui::label(QString(), TextStyle::headline, Color::label, QFont::DemiBold);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_countLine = Ui::label(QString(), TextStyle::subheadline, Color::secondaryLabel);
    m_countLine->setObjectName(QStringLiteral("countLine"));
    m_reclaimLine = Ui::label(QString(), TextStyle::caption, Color::secondaryLabel);
    m_reclaimLine->setObjectName(QStringLiteral("reclaimLine"));
    // The lines stand together, centred beside the badge, whether there are two or three.
    lines->addStretch(1);
    // Wrapping lets long translated lines grow taller instead of widening the banner.
    for (QLabel *line : {m_headline, m_countLine, m_reclaimLine}) {
        line->setWordWrap(true);
        lines->addWidget(line);
    }
    lines->addStretch(1);
    bannerRow->addLayout(lines, 1);
    return banner;
}

// The findings, one row each.
QListView *ScanResultsView::buildFindingList()
{
    // The rows grow the list to their full height; the screen scrolls, not the list.
    m_list = new StyledListView(QStringLiteral("findingList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The list never scrolls itself and never shows a selection; Adjust relays its rows whenever
    // the list is resized.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    // Tab focus only, so clicking a row does not take keyboard focus.
    m_list->setFocusPolicy(Qt::TabFocus);
    return m_list;
}

QString ScanResultsView::headline(const FullScanReport &report)
{
    // Only findings of high severity count as issues; countLine counts every finding.
    qsizetype issues = 0;
    for (const ScanFinding &f : report.findings())
        if (f.severity() == ScanFinding::Severity::high)
            ++issues;
    if (issues == 0)
        return tr("Everything looks good");
    return (issues == 1 ? tr("%1 issue need attention") : tr("%1 issues need attention")).arg(issues);
}

QString ScanResultsView::countLine(const FullScanReport &report)
{
    return tr("%1 findings \u00B7 %2 reclaimable").arg(report.findings().size()).arg(report.formattedReclaimable());
}

QString ScanResultsView::reclaimLine(const FullScanReport &report)
{
    // A report with nothing to reclaim gets an empty line, which showReport then hides.
    if (report.totalReclaimableBytes() <= 0)
        return QString();
    return tr("You can free up %1 of storage.").arg(report.formattedReclaimable());
}

void ScanResultsView::startScan()
{
    m_viewModel->scan();
}

void ScanResultsView::refresh()
{
    const bool scanning = m_viewModel->isScanning();
    const std::optional<FullScanReport> &report = m_viewModel->report();
    m_subtitle->setText(report ? tr("Last scanned %1").arg(Platform::DateText::mediumDateShortTime(report->scannedAt()))
                               : tr("Run a full scan to see what can be cleaned up."));
    m_scanButton->setText(scanning ? tr("Scanning…") : tr("Full Scan"));
    m_scanButton->setEnabled(!scanning);
    // Exactly one page is visible: scanning while a scan runs, otherwise results when there is a
    // report, and otherwise idle.
    m_scanning->setVisible(scanning);
    m_idle->setVisible(!scanning && !report);
    m_results->setVisible(!scanning && report);
    // Filled even while a scan runs, so the results page is already up to date when it is shown
    // again.
    if (report)
        showReport(*report);
}

void ScanResultsView::showReport(const FullScanReport &report)
{
    const std::optional<HealthScore> score = report.healthScore();
    // The badge is hidden when the report has no health score, and the grade text is kept from
    // earlier.
    m_badge->setVisible(score.has_value());
    if (score) {
        m_badge->setFill(Ui::gradeColor(score->grade()));
        m_grade->setText(HealthScore::rawValue(score->grade()));
    }
    m_headline->setText(headline(report));
    m_countLine->setText(countLine(report));
    m_reclaimLine->setText(reclaimLine(report));
    m_reclaimLine->setVisible(!m_reclaimLine->text().isEmpty());
    // New findings can change row heights, so the list is refitted right after the model changes.
    m_model->setFindings(report.findings());
    fitListHeight();
}

void ScanResultsView::fitListHeight()
{
    // The same viewport width that the delegate's sizeHint uses, so the heights added up here
    // match the rows the list lays out.
    const int width = m_list->viewport()->width();
    int height = 0;
    // Every row is counted, headings included, so the list needs no scrolling of its own.
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_delegate->rowHeight(m_model->index(row), width);
    m_list->setFixedHeight(height);
}

void ScanResultsView::resizeEvent(QResizeEvent *event)
{
    // The base handles the resize first, then the list's height is worked out again.
    QWidget::resizeEvent(event);
    // A narrower column may wrap a detail onto a second line.
    fitListHeight();
}

void ScanResultsView::act(const QModelIndex &index)
{
    const ScanFinding *finding = m_model->findingAt(index.row());
    // A row with no finding, such as a category heading, does nothing.
    if (!finding)
        return;
    const std::optional<FindingAction> action = m_viewModel->actionFor(*finding);
    if (!action)
        return;
    if (action->screen) {
        m_viewModel->openScreen(*action->screen);
        return;
    }
    // The address is checked again here, so nothing other than an http or https address is ever
    // passed to the opener.
    if (FindingAction::isWebAddress(action->url))
        AppPlatform::Opener::current().openUrl(action->url, this);
}
