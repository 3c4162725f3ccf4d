/*
 * Builds the scrolling report page for one backup run. The page has a header with the run's time
 * and a button for its destination, the outcome as the progress screen titles it, four figure
 * cards, the source folders, the backup locations, and lists of problems, skipped files and notes.
 * refresh shows the report AppState keeps, or else the engine's last one, and rebuilds the page
 * only when that report's id changes; both sources' lastReportChanged signals call it. The cards
 * sit in a grid that layoutCards reflows between four columns and two whenever the scroll viewport
 * is resized, as reported by the event filter installed on that viewport.
 */
#include "Views/Backup/BackupReportView.h"

#include "Components/EmptyStateView.h"
#include "Components/FileBrowser.h"
#include "Components/KeyboardLanding.h"
#include "Components/ReflowRow.h"
#include "Components/StatusCard.h"
#include "Components/Ui.h"
#include "Models/BackupOutcome.h"
#include "Platform/ReportFolders.h"
#include "Platform/Text/DateText.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Views/Backup/BackupProgressVM.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kShownErrors = 30;
constexpr int kMargin = 32;
constexpr int kCardSpacing = 16;
constexpr int kErrorLineLines = 4;
}

BackupReportView::BackupReportView(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    // refresh builds the page into m_column, the column inside the scroll area; m_scroll comes
    // back through the out-parameter and is used just below.
    m_column = Ui::scrollingColumn(this, 32, 24, &m_scroll);
    // A page to read: the keys scroll it.
    KeyboardLanding::markMain(m_scroll);
    // Nothing scrolls sideways: long paths wrap instead, and the card grid reflows to the
    // viewport's width.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Watching the viewport rather than this widget gives the width the cards really have, after
    // the vertical scroll bar takes its share.
    m_scroll->viewport()->installEventFilter(this);
    // Either source may change which report is shown. refresh returns early when the id stays the
    // same, so a signal from both sources for one run costs nothing more.
    connect(&m_state, &AppState::lastReportChanged, this, &BackupReportView::refresh);
    connect(m_state.engine(), &BackupEngine::lastReportChanged, this, &BackupReportView::refresh);
    // The first build happens at once, so the page is never blank, even when no report exists yet.
    refresh();
}

std::optional<BackupReport> BackupReportView::shownReport(const std::optional<BackupReport> &kept,
                                                          const std::optional<BackupReport> &engines)
{
    // AppState's kept report wins; the engine's report is used only when none is kept.
    return kept ? kept : engines;
}

QString BackupReportView::durationText(const BackupReport &report)
{
    // One decimal place: 12.34 seconds gives "12.3s".
    return QString::asprintf("%.1fs", report.durationSeconds());
}

QStringList BackupReportView::errorLines(const QStringList &errors, bool reportOnDisk)
{
    QStringList lines;
    // Only the first kShownErrors become bullet lines. For example, 45 errors give 30 bullets and
    // then one line "… and 15 more.", which points to the JSON report only when reportOnDisk is
    // true.
    for (const QString &error : errors.mid(0, kShownErrors))
        lines << tr("\u2022 %1").arg(error);
    // Sent to a file that was never written, the reader would look for the rest in vain.
    if (errors.size() > kShownErrors && reportOnDisk)
        lines << tr("\u2026 and %1 more. See full JSON report on disk.").arg(errors.size() - kShownErrors);
    else if (errors.size() > kShownErrors)
        lines << tr("\u2026 and %1 more.").arg(errors.size() - kShownErrors);
    return lines;
}

void BackupReportView::refresh()
{
    const std::optional<BackupReport> report = shownReport(m_state.lastReport(), m_state.engine()->lastReport());
    // An absent report counts as a null QUuid, so going from no report to no report does nothing.
    // m_built forces the first build even then.
    if (m_built && (report ? report->id : QUuid()) == (m_shown ? m_shown->id : QUuid()))
        return;
    m_built = true;
    m_shown = report;
    Ui::clearLayoutLater(m_column);
    // The old grid goes with the old page. Clearing the pointer makes a resize before the new grid
    // exists return early in layoutCards.
    m_cardGrid = nullptr;
    m_cards.clear();
    if (!report) {
        auto *empty = new EmptyStateView(QStringLiteral("No Report Yet"),
                                         QStringLiteral("Run a backup to generate a report."),
                                         QStringLiteral("doc.text.magnifyingglass"));
        empty->setObjectName(QStringLiteral("noReport"));
        // A fixed height keeps the empty state from taking the whole column; the stretch below
        // holds it at the top.
        empty->setFixedHeight(300);
        m_column->addWidget(empty);
        m_column->addStretch(1);
        return;
    }
    m_column->addWidget(reportContent(*report));
    m_column->addStretch(1);
}

// For example, if the larger of cardWidth and StatusCard::kMinimumWidth is 150, four columns need
// 4×150 + 3×16 = 648 plus the two 32 margins, a viewport of at least 712. A 700-wide viewport
// therefore gives two columns.
int BackupReportView::cardColumnsForWidth(int viewportWidth, int cardWidth)
{
    // Four cards share a row when each keeps its least width; a narrow window puts them in two
    // rows of two, as the dashboard does with its cards.
    return viewportWidth - 2 * kMargin >= 4 * qMax(cardWidth, int(StatusCard::kMinimumWidth)) + 3 * kCardSpacing ? 4
                                                                                                                 : 2;
}

void BackupReportView::layoutCards()
{
    // Resizes arrive before any report is shown, and in that case there is no grid to place cards
    // in.
    if (!m_cardGrid)
        return;
    // A larger desktop font widens a card's title past the least width the card keeps.
    int cardWidth = 0;
    // The widest card's minimum decides for all four; empty entries are skipped.
    for (const auto &card : m_cards)
        if (card)
            cardWidth = qMax(cardWidth, card->minimumSizeHint().width());
    const int columns = cardColumnsForWidth(m_scroll->viewport()->width(), cardWidth);
    // The cards are placed again only when the number of columns changes, so ordinary resizes do
    // no grid work.
    if (columns == m_cardColumns)
        return;
    m_cardColumns = columns;
    // Card i goes to row i / columns and column i % columns. With two columns, for example, the
    // fourth card (i = 3) lands at row 1, column 1.
    for (int i = 0; i < m_cards.size(); ++i)
        if (m_cards.at(i))
            m_cardGrid->addWidget(m_cards.at(i), i / columns, i % columns);
    // Only the used columns stretch. A column left over from a four-column layout gets stretch 0,
    // so two columns share the whole width.
    for (int c = 0; c < 4; ++c)
        m_cardGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

bool BackupReportView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the viewport's resizes reflow the cards; every event still goes on to the base filter.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutCards();
    return QWidget::eventFilter(watched, event);
}

// One labelled path with a button that opens `folder`. That folder may differ from the path shown,
// as it does for the manifest.
QWidget *BackupReportView::pathRow(const QString &labelText, const QString &value, const QString &icon,
                                   const QColor &color, const QString &folder)
{
    auto *row = Ui::panel(Theme::color(Color::secondaryLabel, 0.05), 8);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    auto *iconLabel = Ui::symbol(icon, 16, color);
    // A fixed icon width lines up the texts of the stacked rows at the same x.
    iconLabel->setFixedWidth(20);
    layout->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Ui::label(labelText, TextStyle::caption, Color::secondaryLabel, QFont::DemiBold));
    // The shown path may be shortened; copying always takes the whole path.
    auto *valueLabel = Ui::pathLabel(value, TextStyle::caption, 1, Color::label);
    valueLabel->setObjectName(QStringLiteral("pathValue"));
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    layout->addSpacing(8);
    auto *open = Ui::symbolButton(QStringLiteral("arrow.up.forward.square"), 18, Theme::color(Color::accent));
    open->setObjectName(QStringLiteral("openPath"));
    open->setToolTip(tr("Open in Finder"));
    connect(open, &QPushButton::clicked, this, [this, folder] { FileBrowser::showFolder(folder, this); });
    layout->addWidget(open);
    return row;
}

// How the run ended, as the progress screen tells it, with why when it failed: the counts
// alone cannot tell a stopped or failed run from a backup.
QWidget *BackupReportView::outcomeRow(const BackupReport &report)
{
    const BackupOutcome::Kind ended = BackupOutcome::of(report);
    const BackupProgressVM::Outcome outcome =
        BackupProgressVM::outcomeFor(BackupProgressVM::modeFor(false, ended, false), &report);
    QColor fill = outcome.color;
    // The panel takes the outcome's colour at 8% opacity, while the symbol keeps it at full
    // strength.
    fill.setAlphaF(0.08);
    auto *row = Ui::panel(fill, 10);
    row->setObjectName(QStringLiteral("outcome"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(Ui::symbol(outcome.symbol, 22, outcome.color), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = Ui::label(outcome.title, TextStyle::headline);
    title->setObjectName(QStringLiteral("outcomeTitle"));
    texts->addWidget(title);
    if (ended == BackupOutcome::Kind::failed) {
        // The reason may name a path, so it wraps anywhere and can be selected for copying.
        auto *reason = Ui::wrappedLabel(BackupOutcome::failureReason(report), TextStyle::subheadline, Ui::kWholePath,
                                        Color::secondaryLabel);
        reason->setObjectName(QStringLiteral("outcomeReason"));
        reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(reason);
    }
    layout->addLayout(texts, 1);
    return row;
}

// One list of the report's texts under its title, which counts them; nothing when there are
// none. Its parts are named after `name`: "<name>Title", "<name>Box" and "<name>Line" (the
// skipped files' lines are the "errorLine"s).
QVBoxLayout *BackupReportView::textList(const QString &title, const QStringList &texts, const QString &name,
                                        const QColor &fill, bool reportOnDisk)
{
    auto *list = new QVBoxLayout;
    // An empty layout rather than null, so callers can add the result without checking.
    if (texts.isEmpty())
        return list;
    list->setSpacing(8);
    // The title carries %1, which is filled with the count: "Problems (%1)" with 3 texts gives
    // "Problems (3)".
    auto *heading = Ui::label(title.arg(texts.size()), TextStyle::headline);
    heading->setObjectName(name + QStringLiteral("Title"));
    list->addWidget(heading);
    auto *box = Ui::panel(fill, 10);
    box->setObjectName(name + QStringLiteral("Box"));
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(4);
    const QString lineName = name == u"skipped" ? QStringLiteral("errorLine") : name + QStringLiteral("Line");
    // errorLines caps the list at 30 lines plus one line counting the rest, so a long list cannot
    // make the page endless.
    for (const QString &line : errorLines(texts, reportOnDisk)) {
        // An error names a path: it wraps anywhere rather than widen the report.
        auto *text = Ui::wrappedLabel(line, TextStyle::caption, kErrorLineLines, Color::secondaryLabel);
        text->setObjectName(lineName);
        lines->addWidget(text);
    }
    list->addWidget(box);
    return list;
}

QWidget *BackupReportView::reportContent(const BackupReport &report)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(24);

    // The header shows the run's time; the button beside it opens the destination root.
    auto *when = Ui::label(Platform::DateText::longDateShortTime(report.timeShown()), TextStyle::subheadline,
                           Color::secondaryLabel);
    when->setObjectName(QStringLiteral("runTime"));
    auto *open = Ui::button(tr("Open in Finder"), Ui::ButtonStyle::bordered, QStringLiteral("folder"));
    open->setObjectName(QStringLiteral("openDestination"));
    const QString destination = report.destinationPath;
    connect(open, &QPushButton::clicked, this, [this, destination] { FileBrowser::showFolder(destination, this); });
    col->addWidget(Ui::screenHeader(tr("Backup Report"), when, 4, open, Qt::AlignVCenter, 24));
    col->addWidget(outcomeRow(report));

    m_cardGrid = new QGridLayout;
    m_cardGrid->setHorizontalSpacing(kCardSpacing);
    m_cardGrid->setVerticalSpacing(kCardSpacing);
    // Each card takes its figure from the report. The Skipped card turns orange only when at least
    // one file was skipped.
    m_cards = {
        new StatusCard(QStringLiteral("Files Copied"), QString::number(report.filesCopied), QStringLiteral("doc.fill"),
                       Theme::color(Color::green)),
        new StatusCard(QStringLiteral("Data Copied"), report.copiedSizeFormatted(), QStringLiteral("internaldrive"),
                       Theme::color(Color::blue)),
        new StatusCard(QStringLiteral("Duration"), durationText(report), QStringLiteral("timer"),
                       Theme::color(Color::purple)),
        new StatusCard(QStringLiteral("Skipped"), QString::number(report.filesSkipped), QStringLiteral("minus.circle"),
                       report.filesSkipped > 0 ? Theme::color(Color::orange) : Theme::color(Color::secondaryLabel)),
    };
    // The grid is new, so the column count is reset to 0. The comparison in layoutCards then never
    // matches, and the fresh cards are always placed once.
    m_cardColumns = 0;
    layoutCards();
    col->addLayout(m_cardGrid);

    auto *sources = new QVBoxLayout;
    sources->setSpacing(8);
    sources->addWidget(Ui::label(tr("Source Folders"), TextStyle::headline));
    // Each source path gets its own chip, kept to the left by the stretch after it.
    for (const QString &path : report.sourcePaths) {
        auto *chip = Ui::panel(Theme::color(Color::secondaryLabel, 0.08), 6);
        chip->setObjectName(QStringLiteral("sourcePath"));
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(8, 4, 8, 4);
        // A long path wraps inside its chip instead of widening the whole report.
        chipLayout->addWidget(Ui::pathLabel(path, TextStyle::caption, Ui::kWholePath, Color::secondaryLabel));
        // A row, not an alignment: only a row gives a wrapping chip the height of its lines.
        auto *chipRow = new QHBoxLayout;
        chipRow->addWidget(chip);
        chipRow->addStretch(1);
        sources->addLayout(chipRow);
    }
    col->addLayout(sources);

    auto *location = new QVBoxLayout;
    location->setSpacing(10);
    location->addWidget(Ui::label(tr("Backup Location"), TextStyle::headline));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->addWidget(pathRow(QStringLiteral("Personal Files"), report.personalFilesPath, QStringLiteral("folder.fill"),
                            Theme::color(Color::accent), report.personalFilesPath));
    rows->addWidget(pathRow(QStringLiteral("Backup Root"), report.destinationPath, QStringLiteral("externaldrive.fill"),
                            Theme::color(Color::secondaryLabel), report.destinationPath));
    // The manifest is a file, so its button opens the folder that holds it rather than the file.
    rows->addWidget(pathRow(QStringLiteral("Recovery Manifest"), report.manifestPath,
                            QStringLiteral("doc.badge.checkmark"), Theme::color(Color::teal),
                            ReportFolders::folderPart(report.manifestPath)));
    location->addLayout(rows);
    col->addLayout(location);

    // The run's own problems first: a reader must see them even when many skipped files come
    // first in the report. Its housekeeping is told last; it is no problem at all.
    const QColor warning = Theme::color(Color::orange, 0.07);
    // Whether the report files were written decides if the lists send the reader to the JSON on
    // disk for the lines past 30.
    const bool onDisk = BackupOutcome::reportsWritten(report);
    // textList returns an empty layout for an empty list, so a run with no problems, skips or
    // notes shows no heading for them.
    col->addLayout(
        textList(tr("Problems (%1)"), BackupOutcome::runProblems(report), QStringLiteral("problems"), warning, onDisk));
    col->addLayout(textList(tr("Skipped Files (%1)"), BackupOutcome::skippedItems(report), QStringLiteral("skipped"),
                            warning, onDisk));
    col->addLayout(textList(tr("Notes (%1)"), BackupOutcome::notes(report), QStringLiteral("notes"),
                            Theme::color(Color::secondaryLabel, 0.05), onDisk));
    return content;
}
