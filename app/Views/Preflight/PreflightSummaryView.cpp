/*
 * Draws the preflight screen from its view model: a fixed header, then a body rebuilt on every
 * changed() signal. While the check runs, the body shows a spinner. Once a result is in, it shows
 * a scrolling column with the estimate, error and warning cards, and below it the Cancel and
 * Confirm buttons, both wired back to the view model. The view takes the view model over and
 * starts the first check as it is built.
 */
#include "Views/Preflight/PreflightSummaryView.h"

#include "Components/BusyIndicator.h"
#include "Components/Card.h"
#include "Components/KeyboardLanding.h"
#include "Components/L10n.h"
#include "Components/PageFocusRing.h"
#include "Components/StatePage.h"
#include "Components/Ui.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Views/Preflight/PreflightSummaryVM.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::Color;
using Theme::TextStyle;

namespace {
// Passed to wrappedLabel as the line limit for each message.
constexpr int kMessageLines = 6;

// A name on the left and a value on the right, with a stretch between them; the object name goes
// on the value label, not on the row.
QWidget *estimateRow(const QString &name, const QString &value, Color valueColor, const QString &objectName)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Ui::label(name, TextStyle::body));
    layout->addStretch(1);
    auto *v = Ui::label(value, TextStyle::body, valueColor, QFont::Medium);
    v->setObjectName(objectName);
    layout->addWidget(v);
    return row;
}

QWidget *messageCard(const QString &icon, const QString &title, const QStringList &messages, Color color,
                     const QString &objectName)
{
    // The card is filled with its colour at 0.1, while the heading and the lines use the full
    // colour.
    auto *card = Ui::panel(Theme::color(color, 0.1), 12);
    card->setObjectName(objectName);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(Ui::symbol(icon, 16, Theme::color(color)));
    heading->addWidget(Ui::label(title, TextStyle::headline, color));
    heading->addStretch(1);
    col->addLayout(heading);
    for (const QString &message : messages) {
        // A message names a folder or a path: it wraps anywhere rather than widen the card.
        auto *line = Ui::wrappedLabel(PreflightSummaryView::tr("\u2022 %1").arg(message), TextStyle::subheadline,
                                      kMessageLines, color);
        line->setObjectName(QStringLiteral("messageLine"));
        col->addWidget(line);
    }
    return card;
}
}

PreflightSummaryView::PreflightSummaryView(PreflightSummaryVM *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    // Once parented to the view, the view model is deleted along with it.
    m_viewModel->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(32, 0, 32, 0);
    header->setSpacing(12);
    header->addWidget(Ui::symbol(QStringLiteral("checkmark.shield.fill"), 22, Theme::color(Color::accent)));
    header->addWidget(Ui::label(L10n::Preflight::title(), TextStyle::title2, Color::label, QFont::Bold));
    header->addStretch(1);
    column->addLayout(header);

    m_body = new QVBoxLayout;
    m_body->setSpacing(24);
    // The body takes all the spare height; only the body is emptied and rebuilt, the header stays.
    column->addLayout(m_body, 1);
    // Connected before check(), which emits changed() at once, so the spinner is drawn by the
    // first signal.
    connect(m_viewModel, &PreflightSummaryVM::changed, this, &PreflightSummaryView::showState);
    m_viewModel->check();
}

bool PreflightSummaryView::isAnalyzing() const
{
    return m_viewModel->isAnalyzing();
}

const std::optional<PreflightResult> &PreflightSummaryView::result() const
{
    return m_viewModel->result();
}

void PreflightSummaryView::showState()
{
    // The body is emptied through Ui::clearLayoutLater before each rebuild, so every state is
    // drawn from scratch.
    Ui::clearLayoutLater(m_body);
    // While a check runs the result is reset, so only one branch fits. With neither a running
    // check nor a result, the body stays empty.
    if (m_viewModel->isAnalyzing())
        showAnalyzing();
    else if (const std::optional<PreflightResult> &r = m_viewModel->result())
        showResult(*r);
}

void PreflightSummaryView::showAnalyzing()
{
    auto *spinnerBox = new StatePage(-1);
    spinnerBox->setObjectName(QStringLiteral("analyzing"));
    // The platform's spinner at one and a half times its size.
    auto *spinner = new BusyIndicator(30);
    spinner->setObjectName(QStringLiteral("spinner"));
    spinnerBox->addCentred(spinner);
    spinnerBox->addSpacing(8);
    spinnerBox->addCentred(Ui::label(L10n::Preflight::analyzing(), TextStyle::body, Color::secondaryLabel));
    m_body->addWidget(spinnerBox, 1);
}

void PreflightSummaryView::showResult(const PreflightResult &r)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("resultArea"));
    // The content follows the area's width, and with the horizontal bar off, long text has to wrap
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    new PageFocusRing(scroll);
    auto *content = new QWidget;
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(32, 0, 32, 0);
    cards->setSpacing(20);

    auto *estimate = new Card(1.0, Card::Edge::none);
    estimate->setObjectName(QStringLiteral("estimateCard"));
    auto *est = new QVBoxLayout(estimate);
    est->setContentsMargins(16, 16, 16, 16);
    est->setSpacing(12);
    est->addWidget(Ui::label(L10n::Preflight::estimateTitle(), TextStyle::headline));
    est->addWidget(estimateRow(L10n::Preflight::totalFiles(), QString::number(r.estimatedFileCount), Color::label,
                               QStringLiteral("estimatedFiles")));
    est->addWidget(estimateRow(L10n::Preflight::totalSize(), Platform::formatByteCount(r.estimatedBytes), Color::label,
                               QStringLiteral("estimatedSize")));
    est->addWidget(Ui::divider());
    // Red only when the free space is what stops the backup; a space that cannot be known (a
    // drive that is not there) is a consequence of the error shown below, not a second one.
    const bool known = r.destinationFreeSpace > 0 || r.tooLittleSpace;
    const QString free = known ? Platform::formatByteCount(r.destinationFreeSpace) : QStringLiteral("Unknown");
    est->addWidget(estimateRow(L10n::Preflight::destinationFree(), free,
                               r.tooLittleSpace ? Color::red
                               : known          ? Color::label
                                                : Color::secondaryLabel,
                               QStringLiteral("freeSpace")));
    // Each file's new copy takes the place of the last run's, and the room that one takes counts
    // as available too: shown, so that a free space smaller than the estimate reads right.
    if (r.reusableSpace > 0)
        est->addWidget(estimateRow(L10n::Preflight::reusedSpace(), Platform::formatByteCount(r.reusableSpace),
                                   Color::label, QStringLiteral("reusedSpace")));
    cards->addWidget(estimate);

    // Errors come before warnings, and each card appears only when its list is not empty.
    if (!r.errors.isEmpty())
        cards->addWidget(messageCard(QStringLiteral("xmark.octagon.fill"), L10n::Preflight::errorTitle(), r.errors,
                                     Color::red, QStringLiteral("errorsCard")));
    if (!r.warnings.isEmpty())
        cards->addWidget(messageCard(QStringLiteral("exclamationmark.triangle.fill"), L10n::Preflight::warningTitle(),
                                     r.warnings, Color::orange, QStringLiteral("warningsCard")));
    cards->addStretch(1);
    // Set after the column is filled; the scroll area then holds the content.
    scroll->setWidget(content);
    m_body->addWidget(scroll, 1);

    auto *buttonBox = new QWidget;
    auto *buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(0, 0, 0, 32);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    auto *cancelButton =
        Ui::button(L10n::Preflight::cancel(), Ui::ButtonStyle::bordered, QString(), Ui::ButtonSize::large);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setMinimumWidth(100);
    connect(cancelButton, &QPushButton::clicked, m_viewModel, &PreflightSummaryVM::cancel);
    // A button reads "&" as the mark of its shortcut letter; the text shows it as written.
    auto *confirm = Ui::button(QString(L10n::Preflight::confirmBackup()).replace(u'&', QStringLiteral("&&")),
                               Ui::ButtonStyle::prominent, QString(), Ui::ButtonSize::large);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setMinimumWidth(120);
    // Enabled only when the result can proceed; confirmAndStart tests the same condition again
    // itself.
    confirm->setEnabled(m_viewModel->canConfirm());
    connect(confirm, &QPushButton::clicked, m_viewModel, &PreflightSummaryVM::confirmAndStart);
    // The keys wait for the check's result: then on the backup it offers, else on going back.
    KeyboardLanding::markMain(confirm, 0);
    KeyboardLanding::markMain(cancelButton, 1);
    // The stretches on both sides centre the pair, with Cancel to the left of Confirm.
    buttons->addWidget(cancelButton);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    // Added below the scroll area rather than inside it, so the buttons stay in view while the
    // cards scroll.
    m_body->addWidget(buttonBox);
}
