/*
 * Builds one insight card: an icon and a chevron on top, then the title, value and subtitle as
 * one-line elided labels, with a tooltip that holds all three in full. The card paints its own
 * rounded background, shaded by the press and hover states it takes from ClickableArea, and rings
 * itself in the accent colour while it has focus. The Screen it is given is only stored here.
 */
#include "Views/Dashboard/InsightCard.h"

#include "Components/Ui.h"
#include "Platform/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

InsightCard::InsightCard(const QString &title, const QString &value, const QString &subtitle, const QString &icon,
                         const QColor &color, Screen screen, QWidget *parent)
    : ClickableArea(parent)
    , m_title(title)
    , m_value(value)
    , m_subtitle(subtitle)
    , m_color(color)
    , m_screen(screen)
{
    // Without this the widget isn't repainted as the pointer enters and leaves, and the hover
    // shade in paintEvent wouldn't show.
    setAttribute(Qt::WA_Hover);
    // The name comes from the title, so two cards with the same title share one object name.
    setObjectName(QStringLiteral("insight_") + title);
    // With the Expanding policy the cards share the row's width but shrink no further than 120
    // pixels.
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    // The icon size follows the theme's title3 size plus 3, so it scales with the theme's fonts.
    top->addWidget(Ui::symbol(icon, Theme::pixelSize(Theme::TextStyle::title3) + 3, color, this));
    top->addStretch(1);
    top->addWidget(
        Ui::symbol(QStringLiteral("chevron.right"), 10, Theme::color(Theme::Color::secondaryLabel, 0.6), this));
    column->addLayout(top);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(Ui::elidedLabel(title, Theme::TextStyle::caption, Qt::ElideRight, Theme::Color::secondaryLabel,
                                     QFont::DemiBold));
    auto *valueLabel =
        Ui::elidedLabel(value, Theme::TextStyle::title3, Qt::ElideRight, Theme::Color::label, QFont::Bold);
    // Named so the value and subtitle labels can be found among the card's children.
    valueLabel->setObjectName(QStringLiteral("value"));
    texts->addWidget(valueLabel);
    auto *subtitleLabel =
        Ui::elidedLabel(subtitle, Theme::TextStyle::caption, Qt::ElideRight, Theme::Color::secondaryLabel);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(subtitleLabel);
    column->addLayout(texts);
    setToolTip(title + QStringLiteral(": ") + value + QStringLiteral(" \u2014 ") + subtitle);
}

void InsightCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so the 1-pixel border falls on whole pixels and isn't clipped at the
    // edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    QColor fill = Theme::color(Theme::Color::controlBackground);
    // Press outranks hover; dark themes lighten the fill and light themes darken it, by a larger
    // step when pressed (125 or 106) than when hovered (112 or 102).
    if (isPressed())
        fill = Theme::isDark() ? fill.lighter(125) : fill.darker(106);
    else if (isHovered())
        fill = Theme::isDark() ? fill.lighter(112) : fill.darker(102);
    p.fillPath(path, fill);
    // A card reached with the Tab key shows it, since Space or Return then opens its screen.
    const bool focused = hasFocus();
    p.setPen(focused ? QPen(Theme::color(Theme::Color::accent), 2)
                     : QPen(Theme::color(Theme::Color::secondaryLabel, 0.1), 1));
    p.drawPath(path);
}
