#include "Components/RiskAlertCard.h"

#include "Components/ElidedLabel.h"
#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

namespace {
// Every line the message takes: a failed run's reason ends in what to do about it, and the
// dashboard scrolls to show it whole.
constexpr int kMessageLines = std::numeric_limits<int>::max();
}

QColor RiskAlertCard::severityColor(RiskAlert::Severity severity)
{
    switch (severity) {
    case RiskAlert::Severity::low:
        return Theme::color(Theme::Color::blue);
    case RiskAlert::Severity::medium:
        return Theme::color(Theme::Color::orange);
    case RiskAlert::Severity::high:
        return Theme::color(Theme::Color::red);
    }
    return Theme::color(Theme::Color::blue);
}

RiskAlertCard::RiskAlertCard(const RiskAlert &alert, QWidget *parent) : Panel(parent), m_alert(alert)
{
    const QColor tint = severityColor(alert.severity);
    setRadius(12);
    setFill(Theme::withOpacity(tint, 0.1));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto *symbol = Ui::symbol(QStringLiteral("exclamationmark.triangle.fill"),
                              Theme::pixelSize(Theme::TextStyle::title2) + 3, tint, this);
    row->addWidget(symbol);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = Ui::label(alert.title, Theme::TextStyle::headline);
    title->setObjectName(QStringLiteral("alertTitle"));
    title->setWordWrap(true);
    // A message may carry a path (a failed run's reason): it wraps anywhere, never widening the
    // dashboard.
    auto *message =
        Ui::wrappedLabel(alert.message, Theme::TextStyle::subheadline, kMessageLines, Theme::Color::secondaryLabel);
    message->setObjectName(QStringLiteral("alertMessage"));
    // Any height the row gives beyond the two texts goes around them, never between them.
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(message);
    texts->addStretch(1);
    row->addLayout(texts, 1);
}
