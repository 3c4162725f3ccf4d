#include "Components/EmptyStateView.h"

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString &title, const QString &message, const QString &icon, QWidget *parent)
    : QWidget(parent), m_title(title), m_message(message), m_icon(icon)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addStretch(1);

    auto *symbol = Ui::symbol(icon, 48, Theme::color(Theme::Color::secondaryLabel, 0.5), this);
    outer->addWidget(symbol, 0, Qt::AlignHCenter);
    outer->addSpacing(20);

    auto *titleLabel = Ui::label(title, Theme::TextStyle::title2, Theme::Color::label, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("emptyStateTitle"));
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setWordWrap(true);
    titleLabel->setMaximumWidth(480);
    titleLabel->setMinimumWidth(qMin(480, titleLabel->fontMetrics().horizontalAdvance(title) + 2));
    outer->addWidget(titleLabel, 0, Qt::AlignHCenter);
    outer->addSpacing(8);

    auto *messageLabel = Ui::label(message, Theme::TextStyle::body, Theme::Color::secondaryLabel);
    messageLabel->setObjectName(QStringLiteral("emptyStateMessage"));
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setWordWrap(true);
    // At most 300 wide; a longer message wraps onto centred lines.
    const int textWidth = messageLabel->fontMetrics().horizontalAdvance(message) + 2;
    messageLabel->setFixedWidth(qMin(300, textWidth));
    // A wrapped label placed with an alignment gets no height for its width from the layout;
    // without this the lines after the first are cut off.
    messageLabel->setMinimumHeight(messageLabel->heightForWidth(messageLabel->width()));
    outer->addWidget(messageLabel, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}
