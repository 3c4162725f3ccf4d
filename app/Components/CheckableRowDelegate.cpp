#include "Components/CheckableRowDelegate.h"

#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CheckableRowDelegate::CheckableRowDelegate(QObject *parent) : RowDelegate(parent)
{
}

bool CheckableRowDelegate::handleKey(QKeyEvent *event, const QModelIndex &current)
{
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier || !current.isValid())
        return false;
    emit checkToggled(current);
    return true;
}

bool CheckableRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    const auto onCheck = [&](QEvent *e) {
        auto *mouse = static_cast<QMouseEvent *>(e);
        return mouse->button() == Qt::LeftButton
            && checkRect(option.rect, index).adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (onCheck(event)) {
            m_pressed = index;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressed.isValid()) {
            const bool same = m_pressed == index && onCheck(event);
            m_pressed = QPersistentModelIndex();
            // A click counts only when released on the check it began on.
            if (same)
                emit checkToggled(index);
            return true;
        }
        break;
    default:
        break;
    }
    return RowDelegate::editorEvent(event, model, option, index);
}

void CheckableRowDelegate::paintCheck(QPainter *painter, const QRect &rect, bool checked, CheckShape shape)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    if (shape == CheckShape::circle)
        outline.addEllipse(r);
    else
        outline.addRoundedRect(r, 3.5, 3.5);
    if (checked) {
        painter->fillPath(outline, Theme::color(Theme::Color::accent));
        QPen pen(Theme::color(Theme::Color::labelOnAccent), qMax(1.5, r.width() / 8));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.27, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.69);
        tick.lineTo(r.left() + r.width() * 0.74, r.top() + r.height() * 0.33);
        painter->drawPath(tick);
    } else {
        painter->setPen(QPen(Theme::color(Theme::Color::secondaryLabel, shape == CheckShape::circle ? 0.4 : 0.6), 1.2));
        painter->drawPath(outline);
    }
    painter->restore();
}

QRect CheckableRowDelegate::checkAt(const QRect &rowRect, int left, int size)
{
    return QRect(rowRect.left() + left, rowRect.center().y() - size / 2 + 1, size, size);
}

QSize CheckableRowDelegate::twoLineRowSize(int padding)
{
    const int text = QFontMetrics(Theme::font(Theme::TextStyle::subheadline)).height() + 2
        + QFontMetrics(Theme::font(Theme::TextStyle::caption)).height();
    return QSize(200, text + 2 * padding);
}
