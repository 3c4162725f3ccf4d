#include "Components/MenuButton.h"

#include "Components/FocusRing.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

MenuButton::MenuButton(QWidget *parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Borderless, the style marks the keys on it by a shade alone.
    new FocusRing(this);
}

int MenuButton::arrowRoom() const
{
    return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
}

QSize MenuButton::sizeHint() const
{
    return QToolButton::sizeHint() + QSize(arrowRoom(), 0);
}

QSize MenuButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect MenuButton::arrowRect() const
{
    // Right after the label: the button's own hint ends a few pixels past the text.
    const int side = std::max(arrowRoom() - 4, 6);
    const int left = QToolButton::sizeHint().width() - 2;
    return QRect(left, (height() - side) / 2, side, side);
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Told of no menu, the style draws the frame and the label alone; the arrow follows here.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = arrowRect();
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}
