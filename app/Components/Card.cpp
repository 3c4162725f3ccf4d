/*
 * Sets up a Panel as a card: radius kRadius, a control-background fill at the given opacity, and a
 * faint one-pixel outline unless Edge::none.
 */
#include "Components/Card.h"

#include "Platform/Theme.h"

namespace {
constexpr qreal kRadius = 12;
}

Card::Card(QWidget *parent) : Card(1.0, Edge::hairline, parent) { }

Card::Card(qreal fillOpacity, Edge edge, QWidget *parent) : Panel(parent)
{
    setRadius(kRadius);
    setFill(Theme::color(Theme::Color::controlBackground, fillOpacity));
    if (edge == Edge::hairline)
        setOutline(Theme::color(Theme::Color::secondaryLabel, 0.1), 1);
}
