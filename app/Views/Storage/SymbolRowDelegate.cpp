#include "Views/Storage/SymbolRowDelegate.h"

#include "Components/Ui.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

bool SymbolRowDelegate::isLastRow(const QModelIndex &index)
{
    return index.row() == index.model()->rowCount(index.parent()) - 1;
}

void SymbolRowDelegate::paintSymbolButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index, int symbolSize) const
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    const bool rowHovered = option.state & QStyle::State_MouseOver;
    for (const Button &b : buttons(option.rect, index)) {
        const bool hovered = rowHovered && m_hoverIndex == index && b.rect.contains(m_hoverPos);
        const QColor color = Theme::color(hovered ? Theme::Color::accent : Theme::Color::secondaryLabel);
        const QPixmap symbol = AppPlatform::Symbols::pixmap(b.symbol, symbolSize, color, ratio);
        painter->drawPixmap(QPoint(b.rect.center().x() - symbolSize / 2 + 1, b.rect.center().y() - symbolSize / 2 + 1),
                            symbol);
    }
}

bool SymbolRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const auto onButton = [&](const QPoint &at) {
        for (const Button &b : buttons(option.rect, index))
            if (b.rect.contains(at))
                return true;
        return false;
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (m_hoverIndex != index || onButton(at) != onButton(m_hoverPos)) {
            if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
                view->viewport()->update(option.rect);
        }
        m_hoverIndex = index;
        m_hoverPos = at;
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressIndex = index;
        m_pressOnButton = mouse->button() != Qt::LeftButton || onButton(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool rowClick = mouse->button() == Qt::LeftButton && m_pressIndex == index && !m_pressOnButton
                              && !onButton(mouse->position().toPoint());
        m_pressIndex = QPersistentModelIndex();
        if (rowClick) {
            RowDelegate::editorEvent(event, model, option, index);
            emit rowClicked(index);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return RowDelegate::editorEvent(event, model, option, index);
}

bool SymbolRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        for (const Button &b : buttons(option.rect, index)) {
            if (b.rect.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), b.text, view->viewport(), b.rect);
                return true;
            }
        }
    }
    return RowDelegate::helpEvent(event, view, option, index);
}
