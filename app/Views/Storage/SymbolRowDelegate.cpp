/*
 * Shared painting and click handling for rows whose buttons are plain symbols. Subclasses build
 * paint() from paintRowState, paintIconSquare, paintDivider and paintSymbolButtons, and place
 * their buttons with placedRightToLeft. editorEvent remembers the pressed row as a persistent
 * index, with a flag for whether the press was on a button. On release it decides whether this was
 * a click on the row itself and emits rowClicked; every other event goes on to RowDelegate.
 */
#include "Views/Storage/SymbolRowDelegate.h"

#include "Components/Ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

void SymbolRowDelegate::paintRowState(QPainter *painter, const QStyleOptionViewItem &option)
{
    // A 5% tint of the secondary label colour under the pointer.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, Theme::color(Theme::Color::secondaryLabel, 0.05));
    // The row the keys are on, ringed all round in the colour that stands out 3:1 from the card
    // in either appearance, as the sidebar rings its row: a bar at its edge alone was easily
    // missed.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
        painter->setBrush(Qt::NoBrush);
        // Inset by 2 so that the 2-point pen lies wholly inside the row.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 6, 6);
        painter->restore();
    }
}

QList<RowDelegate::Button> SymbolRowDelegate::placedRightToLeft(QList<Button> buttons, const QRect &rowRect, int right,
                                                                int size, int gap)
{
    // Walks from the last button back, so the last ends at `right`. For example, with right 100,
    // size 24 and gap 4, the last covers 76–100 and the one before it 48–72.
    for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
        buttons[i].rect = centredIn(rowRect, right - size, QSize(size, size));
        right -= size + gap;
    }
    return buttons;
}

void SymbolRowDelegate::paintDivider(QPainter *painter, const QRect &row, const QModelIndex &index, int indent)
{
    // The last row gets no line, so none is drawn against the list's lower edge.
    if (isLastRow(index))
        return;
    painter->setPen(QPen(Theme::color(Theme::Color::separator), 1));
    // The half-point offset puts the 1-point line on the centre of the row's bottom pixel row.
    painter->drawLine(QPointF(row.left() + indent, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
}

void SymbolRowDelegate::paintIconSquare(QPainter *painter, const QRectF &square, qreal radius, const QString &symbol,
                                        int symbolSize, const QColor &color)
{
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    // The square is the symbol's own colour at 12% opacity.
    painter->fillPath(shape, Theme::withOpacity(color, 0.12));
    // The pixmap is made at the device's pixel ratio, so it is sharp on high-density screens.
    painter->drawPixmap(QPointF(square.center().x() - symbolSize / 2.0, square.center().y() - symbolSize / 2.0),
                        AppPlatform::Symbols::pixmap(symbol, symbolSize, color,
                                                     painter->device()->devicePixelRatioF()));
}

void SymbolRowDelegate::paintSymbolButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index, int symbolSize) const
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    const bool rowHovered = option.state & QStyle::State_MouseOver;
    for (const Button &b : buttons(option.rect, index)) {
        // The row must be under the pointer too, so a button is lit only while the pointer is on
        // its row.
        const bool hovered = rowHovered && hoveredButton(index) == b.name;
        const QColor color = Theme::color(hovered ? Theme::Color::accent : Theme::Color::secondaryLabel);
        const QPixmap symbol = AppPlatform::Symbols::pixmap(b.symbol, symbolSize, color, ratio);
        painter->drawPixmap(QPoint(b.rect.center().x() - symbolSize / 2 + 1, b.rect.center().y() - symbolSize / 2 + 1),
                            symbol);
    }
}

bool SymbolRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const auto onButton = [&](const QPoint &at) { return !buttonAt(at, option.rect, index).isEmpty(); };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressIndex = index;
        // A press with any button but the left counts as on a button, so it can never become a row
        // click.
        m_pressOnButton = mouse->button() != Qt::LeftButton || onButton(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A row click needs a left release on the same row as the press, with neither the press
        // nor the release on a button.
        const bool rowClick = mouse->button() == Qt::LeftButton && m_pressIndex == index && !m_pressOnButton
                              && !onButton(mouse->position().toPoint());
        // Cleared on every release, so a later release without a fresh press cannot match an old
        // one.
        m_pressIndex = QPersistentModelIndex();
        if (rowClick) {
            // RowDelegate still sees the release first; the event is then reported handled.
            RowDelegate::editorEvent(event, model, option, index);
            emit rowClicked(index);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Presses, releases that are not row clicks and all other events go to RowDelegate.
    return RowDelegate::editorEvent(event, model, option, index);
}
