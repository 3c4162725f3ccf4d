#include "Views/Backup/BackupProgressView.h"

#include "Components/EmptyStateView.h"
#include "Components/KeyboardLanding.h"
#include "Components/ProgressRing.h"
#include "Components/Ui.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/PathText.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kLineWidth = 400; // the widest the headline and the current file's line become
constexpr int kStatSpacing = 40;
constexpr int kClosestStats = 16;

// Stat items side by side and centred, 40 apart where the page has the room; a large desktop
// font brings them closer rather than cut a figure.
QHBoxLayout *statRow(const QList<QWidget *> &items)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(kClosestStats);
    row->addStretch(1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            row->addSpacerItem(new QSpacerItem(kStatSpacing - kClosestStats, 0, QSizePolicy::Preferred));
        row->addWidget(items[i]);
    }
    row->addStretch(1);
    return row;
}
}

BackupProgressView::BackupProgressView(BackupProgressVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    m_viewModel->setParent(this);
    m_stack = new QStackedLayout(this);
    m_idle = buildIdle();
    // The run and its outcome scroll where a large desktop font makes them taller than the screen.
    m_running = Ui::scrollingPage(buildRunning());
    auto *finished = new QWidget;
    m_finishedLayout = new QVBoxLayout(finished);
    m_finishedLayout->setContentsMargins(40, 40, 40, 40);
    m_finished = Ui::scrollingPage(finished);
    m_stack->addWidget(m_idle);
    m_stack->addWidget(m_running);
    m_stack->addWidget(m_finished);
    connect(m_viewModel, &BackupProgressVM::modeChanged, this, &BackupProgressView::rebuildFinished);
    connect(m_viewModel, &BackupProgressVM::changed, this, &BackupProgressView::refresh);
    rebuildFinished();
    refresh();
}

QWidget *BackupProgressView::statItem(const QString &value, const QString &labelText, const QString &icon,
                                      QLabel **valueLabel)
{
    auto *item = new QWidget;
    auto *col = new QVBoxLayout(item);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(Ui::symbol(icon, 22, Theme::color(Color::accent)), 0, Qt::AlignHCenter);
    auto *v = Ui::label(value, TextStyle::headline);
    v->setAlignment(Qt::AlignHCenter);
    col->addWidget(v, 0, Qt::AlignHCenter);
    auto *l = Ui::label(labelText, TextStyle::caption, Color::secondaryLabel);
    col->addWidget(l, 0, Qt::AlignHCenter);
    if (valueLabel)
        *valueLabel = v;
    return item;
}

QWidget *BackupProgressView::buildIdle()
{
    auto *empty = new EmptyStateView(QStringLiteral("No Backup Running"),
                                     QStringLiteral("Hit \"Backup Now\" on the Dashboard to start."),
                                     QStringLiteral("arrow.clockwise.circle"));
    empty->setObjectName(QStringLiteral("idleState"));
    return empty;
}

QWidget *BackupProgressView::buildRunning()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("runningState"));
    auto *outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto *box = new QWidget;
    box->setMaximumWidth(480);
    // As wide as it may be whatever it shows: were it as wide as its texts, a longer file name
    // would widen it, and the line would be drawn cut until the page caught up.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(40);

    m_ring = new ProgressRing;
    auto *ringLayout = new QVBoxLayout(m_ring);
    ringLayout->setSpacing(4);
    ringLayout->addStretch(1);
    m_percent = Ui::label(QString(), TextStyle::body);
    QFont big = Theme::font(TextStyle::largeTitle, QFont::Bold);
    big.setPixelSize(36);
    big.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), big.family()});
    m_percent->setFont(big);
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setObjectName(QStringLiteral("percent"));
    Ui::keepWidthForFigures(m_percent, {tr("%1%").arg(100)});
    ringLayout->addWidget(m_percent, 0, Qt::AlignHCenter);
    ringLayout->addWidget(Ui::label(tr("complete"), TextStyle::caption, Color::secondaryLabel), 0, Qt::AlignHCenter);
    ringLayout->addStretch(1);
    col->addWidget(m_ring, 0, Qt::AlignHCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(8);
    m_headline = Ui::label(QString(), TextStyle::headline);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_headline->setAlignment(Qt::AlignHCenter);
    lines->addWidget(m_headline, 0, Qt::AlignHCenter);
    // The file's line takes the column's width, its room whatever the name's length.
    m_currentFile = Ui::elidedLabel(QString(), TextStyle::subheadline, Qt::ElideMiddle, Color::secondaryLabel);
    m_currentFile->setObjectName(QStringLiteral("currentFile"));
    m_currentFile->setAlignment(Qt::AlignHCenter);
    m_currentFile->setMaximumWidth(kLineWidth);
    lines->addWidget(m_currentFile);
    col->addLayout(lines);

    col->addLayout(
        statRow({statItem(QStringLiteral("0"), QStringLiteral("Copied"), QStringLiteral("doc.fill"), &m_copied),
                 statItem(QStringLiteral("0"), QStringLiteral("Skipped"), QStringLiteral("minus.circle"), &m_skipped),
                 statItem(QString(), QStringLiteral("Size"), QStringLiteral("internaldrive"), &m_size)}));
    m_copied->setObjectName(QStringLiteral("copied"));
    m_skipped->setObjectName(QStringLiteral("skipped"));
    m_size->setObjectName(QStringLiteral("size"));
    // The figures change with every file: each keeps the room of its widest text from the start
    // (the counts that of seven digits, as many files as a large home folder holds).
    const QStringList sevenDigits{QStringLiteral("9999999")};
    Ui::keepWidthForFigures(m_copied, sevenDigits);
    Ui::keepWidthForFigures(m_skipped, sevenDigits);
    Ui::keepWidthForFigures(m_size, Platform::longestByteCountTexts());

    auto *cancel = Ui::button(tr("Cancel Backup"), Ui::ButtonStyle::bordered);
    cancel->setObjectName(QStringLiteral("cancelBackup"));
    cancel->setMinimumHeight(32);
    connect(cancel, &QPushButton::clicked, m_viewModel, &BackupProgressVM::cancelBackup);
    KeyboardLanding::markMain(cancel, 0);
    col->addWidget(cancel, 0, Qt::AlignHCenter);

    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(box, 1000);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
    return page;
}

void BackupProgressView::refresh()
{
    using Mode = BackupProgressVM::Mode;
    const Mode mode = m_viewModel->mode();
    if (mode == Mode::Running) {
        const BackupProgress &progress = m_viewModel->progress();
        m_ring->setFraction(progress.fractionCompleted());
        m_percent->setText(m_viewModel->percentText());
        // A long folder name is shortened in the middle; the whole line is in the tool tip. The
        // folder's and the file's names stay on their lines.
        const QString headline = m_viewModel->headline();
        m_headline->setText(
            m_headline->fontMetrics().elidedText(Platform::visibleText(headline), Qt::ElideMiddle, kLineWidth));
        m_headline->setToolTip(Ui::plainToolTip(headline));
        m_currentFile->setText(m_viewModel->currentFileLine());
        m_copied->setText(QString::number(progress.filesCopied));
        m_skipped->setText(QString::number(progress.filesSkipped));
        m_size->setText(progress.copiedSizeFormatted());
    }
    if (m_unrecorded) {
        const QString note = m_viewModel->unrecordedNote();
        m_unrecorded->setText(note);
        m_unrecorded->setVisible(!note.isEmpty());
    }
    QWidget *page = mode == Mode::Idle ? m_idle : mode == Mode::Running ? m_running : m_finished;
    QWidget *focused = window()->focusWidget();
    const bool keysOnPageThatGoes = page != m_stack->currentWidget() && focused
                                    && m_stack->currentWidget()->isAncestorOf(focused);
    // "Cancel Backup" goes with the run: the keys go to what the finished run offers, rather
    // than to whatever the page that goes would hand them to.
    if (keysOnPageThatGoes)
        setFocus(Qt::OtherFocusReason);
    m_stack->setCurrentWidget(page);
    if (keysOnPageThatGoes)
        QMetaObject::invokeMethod(
            this, [this] { KeyboardLanding::land(this, true); }, Qt::QueuedConnection);
}

// Where the files were backed up to, with the button that shows them.
QHBoxLayout *BackupProgressView::personalFilesRow(const QString &personalFiles)
{
    auto *pathStack = new QWidget;
    pathStack->setFixedWidth(480);
    auto *pathCol = new QVBoxLayout(pathStack);
    pathCol->setContentsMargins(0, 0, 0, 0);
    pathCol->setSpacing(12);
    auto *pathBox = Ui::panel(Theme::color(Color::accent, 0.08), 10, Theme::color(Color::accent, 0.2));
    auto *pathRow = new QHBoxLayout(pathBox);
    pathRow->setContentsMargins(12, 12, 12, 12);
    pathRow->setSpacing(10);
    pathRow->addWidget(Ui::symbol(QStringLiteral("folder.fill"), 20, Theme::color(Color::accent)));
    auto *pathTexts = new QVBoxLayout;
    pathTexts->setSpacing(2);
    pathTexts->addWidget(Ui::label(tr("Files backed up to:"), TextStyle::subheadline, Color::label, QFont::DemiBold));
    auto *path = Ui::pathLabel(personalFiles, TextStyle::caption, 2, Color::secondaryLabel);
    path->setObjectName(QStringLiteral("personalFilesPath"));
    pathTexts->addWidget(path);
    pathRow->addLayout(pathTexts, 1);
    pathCol->addWidget(pathBox);
    auto *open = Ui::button(tr("Open Personal Files in Finder"), Ui::ButtonStyle::prominent,
                            QStringLiteral("folder.badge.magnifyingglass"));
    open->setObjectName(QStringLiteral("openPersonalFiles"));
    open->setMinimumHeight(36);
    connect(open, &QPushButton::clicked, this,
            [this, personalFiles] { m_viewModel->openPersonalFiles(personalFiles, this); });
    pathCol->addWidget(open);
    // A row, not an alignment: only a row gives the wrapped path the height of its lines.
    auto *pathRowCentred = new QHBoxLayout;
    pathRowCentred->addStretch(1);
    pathRowCentred->addWidget(pathStack);
    pathRowCentred->addStretch(1);
    return pathRowCentred;
}

// "View Full Report" (when the run made one) and "Back to Dashboard", side by side.
QHBoxLayout *BackupProgressView::finishedButtons(bool withReport)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    if (withReport) {
        auto *full = Ui::button(tr("View Full Report"), Ui::ButtonStyle::bordered);
        full->setObjectName(QStringLiteral("viewFullReport"));
        full->setMinimumHeight(32);
        connect(full, &QPushButton::clicked, m_viewModel, &BackupProgressVM::viewFullReport);
        KeyboardLanding::markMain(full, 1);
        buttons->addWidget(full);
    }
    auto *back = Ui::button(tr("Back to Dashboard"), Ui::ButtonStyle::bordered);
    back->setObjectName(QStringLiteral("backToDashboard"));
    back->setMinimumHeight(32);
    connect(back, &QPushButton::clicked, m_viewModel, &BackupProgressVM::backToDashboard);
    KeyboardLanding::markMain(back, 2);
    buttons->addWidget(back);
    buttons->addStretch(1);
    return buttons;
}

// Why the run failed. The reason usually names a path; it wraps anywhere so that all of it shows.
ElidedLabel *BackupProgressView::failureMessage()
{
    auto *message =
        Ui::wrappedLabel(m_viewModel->failureReason(), TextStyle::subheadline, Ui::kWholePath, Color::secondaryLabel);
    message->setObjectName(QStringLiteral("failureMessage"));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const int width = qMin(480, message->fontMetrics().horizontalAdvance(message->text()) + 4);
    message->setFixedWidth(width);
    message->setMinimumHeight(message->heightForWidth(width));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return message;
}

// The run's own manifest or report files that could not be written, one a line, the paths in
// each on that line; none when all were written.
ElidedLabel *BackupProgressView::recordFailuresMessage()
{
    QStringList recordFailures = m_viewModel->recordFailures();
    if (recordFailures.isEmpty())
        return nullptr;
    for (QString &failure : recordFailures)
        failure = Platform::visibleText(failure);
    auto *message = Ui::wrappedLabel(recordFailures.join(QLatin1Char('\n')), TextStyle::subheadline, Ui::kWholePath,
                                     Color::secondaryLabel);
    message->setObjectName(QStringLiteral("recordFailures"));
    message->setKeepsLineBreaks(true);
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message->setFixedWidth(480);
    message->setMinimumHeight(message->heightForWidth(480));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return message;
}

// What the run copied and skipped. The skipped items are counted as the report screen and the
// tool count them: the run's own problems (a stop, its files not written) are no skipped files.
QHBoxLayout *BackupProgressView::finishedStats(const BackupReport &report)
{
    QLabel *copied = nullptr;
    QLabel *skipped = nullptr;
    QHBoxLayout *stats = statRow({statItem(QString::number(report.filesCopied), QStringLiteral("Files Copied"),
                                           QStringLiteral("doc.fill"), &copied),
                                  statItem(report.copiedSizeFormatted(), QStringLiteral("Data Copied"),
                                           QStringLiteral("internaldrive"), nullptr),
                                  statItem(QString::number(report.filesSkipped), QStringLiteral("Skipped"),
                                           QStringLiteral("minus.circle"), &skipped)});
    copied->setObjectName(QStringLiteral("finishedCopied"));
    skipped->setObjectName(QStringLiteral("finishedSkipped"));
    return stats;
}

// The page of a run that ended is built once for each end, from what the view model says of it.
void BackupProgressView::rebuildFinished()
{
    using Mode = BackupProgressVM::Mode;
    const Mode mode = m_viewModel->mode();
    if (mode == Mode::Running || mode == Mode::Idle)
        return;
    Ui::clearLayoutLater(m_finishedLayout);
    const std::optional<BackupReport> report = m_viewModel->report();
    const BackupProgressVM::Outcome outcome = m_viewModel->outcome();

    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("finishedState"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(28);
    col->addWidget(Ui::symbol(outcome.symbol, 56, outcome.color), 0, Qt::AlignHCenter);
    auto *title = Ui::label(outcome.title, TextStyle::title2, Color::label, QFont::Bold);
    title->setObjectName(QStringLiteral("outcomeTitle"));
    // Centred on its lines, which a large desktop font may make two.
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    col->addWidget(title);
    // Said as long as it holds: the save that records the run may land while the page is shown.
    m_unrecorded = Ui::label(m_viewModel->unrecordedNote(), TextStyle::subheadline, Color::orange);
    m_unrecorded->setObjectName(QStringLiteral("unrecordedNote"));
    m_unrecorded->setWordWrap(true);
    m_unrecorded->setAlignment(Qt::AlignHCenter);
    m_unrecorded->setFixedWidth(480);
    m_unrecorded->setVisible(!m_unrecorded->text().isEmpty());
    col->addWidget(m_unrecorded, 0, Qt::AlignHCenter);

    if (mode == Mode::Failed) {
        col->addWidget(failureMessage(), 0, Qt::AlignHCenter);
        if (ElidedLabel *failures = recordFailuresMessage())
            col->addWidget(failures, 0, Qt::AlignHCenter);
        // A run that copied nothing still made its report, which lists what went wrong.
        col->addLayout(finishedButtons(report.has_value()));
    } else if (report) {
        // The run's own manifest or report files could not be written: said here in full, since
        // the report screen lists only the first problems and these may come after many.
        if (ElidedLabel *failures = recordFailuresMessage())
            col->addWidget(failures, 0, Qt::AlignHCenter);
        col->addLayout(finishedStats(*report));

        col->addLayout(personalFilesRow(report->personalFilesPath));

        col->addLayout(finishedButtons(true));
    }

    // Centred in a row, as the path is: an alignment would ask the box for its height at the
    // page's width, where a large font's two-line title takes one, and cut the path's last line.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(box);
    centred->addStretch(1);
    m_finishedLayout->addStretch(1);
    m_finishedLayout->addLayout(centred);
    m_finishedLayout->addStretch(1);
}
