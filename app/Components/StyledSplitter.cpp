/*
 * Configures a horizontal splitter: panes that cannot collapse and a one-pixel handle painted in
 * the separator colour, alpha kept.
 */
#include "Components/StyledSplitter.h"

#include "Platform/Theme.h"

StyledSplitter::StyledSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(1);
    setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }")
                      .arg(Theme::color(Theme::Color::separator).name(QColor::HexArgb)));
}
