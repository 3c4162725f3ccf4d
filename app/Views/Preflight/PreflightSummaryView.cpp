#include "Views/Preflight/PreflightSummaryView.h"

#include "Components/Card.h"
#include "Components/StatePage.h"
#include "L10n.h"
#include "Platform/ByteCountFormatter.h"
#include "Services/BackupEngine.h"
#include "State/AppState.h"
#include "Components/BusyIndicator.h"
#include "Components/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

using Theme::Color;
using Theme::TextStyle;

namespace {
constexpr int kMessageLines = 6;

QString cleaned(const QUrl &url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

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

PreflightSummaryView::PreflightSummaryView(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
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
    column->addLayout(m_body, 1);
    runCheck();
}

PreflightSummaryView::Inputs PreflightSummaryView::inputsOf(const QList<BackupSource> &sources,
                                                            const std::optional<BackupDestination> &destination)
{
    Inputs inputs;
    for (const BackupSource &source : sources)
        inputs.sourcePaths << cleaned(source.url);
    if (destination)
        inputs.destinationPath = cleaned(destination->url);
    return inputs;
}

PreflightSummaryView::ConfirmAction PreflightSummaryView::confirmActionFor(const Inputs &checked, const Inputs &now)
{
    if (now.destinationPath.isEmpty())
        return ConfirmAction::NoDestination;
    if (checked.sourcePaths != now.sourcePaths || checked.destinationPath != now.destinationPath)
        return ConfirmAction::CheckAgain;
    return ConfirmAction::Start;
}

void PreflightSummaryView::clearBody()
{
    Ui::clearLayoutLater(m_body);
}

void PreflightSummaryView::runCheck()
{
    m_isAnalyzing = true;
    m_result.reset();
    clearBody();

    auto *spinnerBox = new StatePage(-1);
    spinnerBox->setObjectName(QStringLiteral("analyzing"));
    // The platform's spinner at one and a half times its size.
    auto *spinner = new BusyIndicator(30);
    spinner->setObjectName(QStringLiteral("spinner"));
    spinnerBox->addCentred(spinner);
    spinnerBox->addSpacing(8);
    spinnerBox->addCentred(Ui::label(L10n::Preflight::analyzing(), TextStyle::body, Color::secondaryLabel));
    m_body->addWidget(spinnerBox, 1);

    const QList<BackupSource> sources = m_state.allEnabledSources();
    const std::optional<BackupDestination> destination = m_state.selectedDestination();
    m_checkedInputs = inputsOf(sources, destination);

    // The watcher belongs to the screen: when the screen goes, a late result goes nowhere.
    delete m_watcher;
    m_watcher = new QFutureWatcher<PreflightResult>(this);
    connect(m_watcher, &QFutureWatcher<PreflightResult>::finished, this, [this] {
        m_result = m_watcher->result();
        m_isAnalyzing = false;
        showResult();
    });
    m_watcher->setFuture(QtConcurrent::run([sources, destination] { return PreflightService::run(sources, destination); }));
}

void PreflightSummaryView::showResult()
{
    clearBody();
    if (!m_result)
        return;
    const PreflightResult &r = *m_result;
    const bool canProceed = r.canProceed();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("resultArea"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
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
    const QString free = r.destinationFreeSpace > 0 ? Platform::formatByteCount(r.destinationFreeSpace)
                                                    : QStringLiteral("Unknown");
    est->addWidget(estimateRow(L10n::Preflight::destinationFree(), free, canProceed ? Color::label : Color::red,
                               QStringLiteral("freeSpace")));
    cards->addWidget(estimate);

    if (!r.errors.isEmpty())
        cards->addWidget(messageCard(QStringLiteral("xmark.octagon.fill"), L10n::Preflight::errorTitle(), r.errors, Color::red,
                                     QStringLiteral("errorsCard")));
    if (!r.warnings.isEmpty())
        cards->addWidget(messageCard(QStringLiteral("exclamationmark.triangle.fill"), L10n::Preflight::warningTitle(), r.warnings,
                                     Color::orange, QStringLiteral("warningsCard")));
    cards->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll, 1);

    auto *buttonBox = new QWidget;
    auto *buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(0, 0, 0, 32);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    auto *cancelButton = Ui::button(L10n::Preflight::cancel(), Ui::ButtonStyle::bordered, QString(), Ui::ButtonSize::large);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setMinimumWidth(100);
    connect(cancelButton, &QPushButton::clicked, this, &PreflightSummaryView::cancel);
    // A button reads "&" as the mark of its shortcut letter; the text shows it as written.
    auto *confirm = Ui::button(QString(L10n::Preflight::confirmBackup()).replace(u'&', QStringLiteral("&&")),
                               Ui::ButtonStyle::prominent, QString(), Ui::ButtonSize::large);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setMinimumWidth(120);
    confirm->setEnabled(canProceed);
    connect(confirm, &QPushButton::clicked, this, &PreflightSummaryView::confirmAndStart);
    buttons->addWidget(cancelButton);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    m_body->addWidget(buttonBox);
}

void PreflightSummaryView::cancel()
{
    m_state.navigator()->open(Screen::dashboard);
}

void PreflightSummaryView::confirmAndStart()
{
    if (!m_result || !m_result->canProceed())
        return;
    const QList<BackupSource> sources = m_state.allEnabledSources();
    const std::optional<BackupDestination> destination = m_state.selectedDestination();
    switch (confirmActionFor(m_checkedInputs, inputsOf(sources, destination))) {
    case ConfirmAction::NoDestination:
        // The dashboard's own check raises the "No Destination Selected" alert.
        m_state.startBackup();
        m_state.navigator()->open(Screen::dashboard);
        return;
    case ConfirmAction::CheckAgain:
        runCheck();
        return;
    case ConfirmAction::Start:
        break;
    }
    const std::optional<BackupDestination> chosen = destination;
    m_state.engine()->startBackup(BackupJob(sources, *chosen, QDateTime::currentDateTimeUtc()));
    m_state.navigator()->open(Screen::backupProgress);
}
