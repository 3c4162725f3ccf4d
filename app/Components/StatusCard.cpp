/*
 * Builds a card of one column: a tinted symbol alone on the top row, held to the left by a
 * stretch, then a title and a bold value stacked below it. The constructor's arguments are also
 * kept in members for the accessors.
 */
#include "Components/StatusCard.h"

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatusCard::StatusCard(const QString &title, const QString &value, const QString &icon, const QColor &color,
                       QWidget *parent)
    : Card(0.5, Edge::hairline, parent)
    , m_title(title)
    , m_value(value)
    , m_icon(icon)
    , m_color(color)
{
    // A minimum width keeps a row of these cards from squeezing one below 160 pixels.
    setMinimumWidth(kMinimumWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *row = new QHBoxLayout;
    row->addWidget(Ui::symbol(icon, 20, color, this));
    row->addStretch(1);
    column->addLayout(row);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLabel = Ui::label(title, Theme::TextStyle::headline, Theme::Color::secondaryLabel);
    titleLabel->setObjectName(QStringLiteral("statusCardTitle"));
    auto *valueLabel = Ui::label(value, Theme::TextStyle::title2, Theme::Color::label, QFont::Bold);
    valueLabel->setObjectName(QStringLiteral("statusCardValue"));
    // A long value wraps onto more lines instead of forcing the card wider.
    valueLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(valueLabel);
    column->addLayout(texts);
}
