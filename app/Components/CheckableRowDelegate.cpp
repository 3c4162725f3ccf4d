/*
 * Gives row delegates a check that mouse and keyboard can toggle, along with shared painting
 * helpers for rows of a name over a caption. editorEvent records a press on a check in m_pressed
 * and emits checkToggled only when the release lands on the same row's check. It swallows the
 * press so the view does not act on it. While checks are not live, the same events are still
 * consumed but no signal is sent. The static helpers measure and paint the name line, the figure
 * and the check.
 */
#include "Components/CheckableRowDelegate.h"

#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CheckableRowDelegate::CheckableRowDelegate(QObject *parent) : RowDelegate(parent) { }

bool CheckableRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // A little room around the check: it is small, and a click just beside it means it.
    const auto onCheck = [&] {
        // Only called for mouse press, double-click and release events, so the cast holds.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect check = checkRect(option.rect, index);
        return mouse->button() == Qt::LeftButton && !check.isEmpty()
               && check.adjusted(-5, -5, 5, 5).contains(mouse->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (onCheck()) {
            m_pressed = index;
            // A double click arrives in place of a second press, so it is caught the same way.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any release that follows a press on a check is consumed, even off the check, so the view
        // never gets half of that click.
        if (m_pressed.isValid()) {
            // A click counts only when released on the check it began on.
            const bool same = m_pressed == index && onCheck();
            m_pressed = QPersistentModelIndex();
            if (same && m_checksLive)
                emit checkToggled(index);
            return true;
        }
        break;
    case QEvent::KeyPress: {
        // The view hands the delegate the key presses it would edit on, for the current row.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && !checkRect(option.rect, index).isEmpty()) {
            // Space on a check is consumed even while checks are not live, so it does nothing
            // rather than reaching the view.
            if (m_checksLive)
                emit checkToggled(index);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return RowDelegate::editorEvent(event, model, option, index);
}

void CheckableRowDelegate::setChecksLive(bool live, QAbstractItemView *list)
{
    if (live == m_checksLive)
        return;
    m_checksLive = live;
    // The list must not be null; its viewport is repainted so the checks are drawn in their new
    // state.
    list->viewport()->update();
}

void CheckableRowDelegate::paintCheck(QPainter *painter, const QRect &rect, bool checked, CheckShape shape)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset by a pixel so the half of the pen stroke lying outside the path is not cut at the
    // rect's edge.
    const QRectF r = QRectF(rect).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    if (shape == CheckShape::circle)
        outline.addEllipse(r);
    else
        outline.addRoundedRect(r, 3.5, 3.5);
    if (checked) {
        painter->fillPath(outline, Theme::color(Theme::Color::accent));
        // The tick stroke scales with the check. For a 20-pixel rect, r is 18 wide and the pen
        // 2.25; below 12 pixels of width it stays at 1.5.
        QPen pen(Theme::color(Theme::Color::labelOnAccent), qMax(1.5, r.width() / 8));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        QPainterPath tick;
        // The tick's three points are fractions of r, so its shape holds at any check size.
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
    return centredIn(rowRect, rowRect.left() + left, QSize(size, size));
}

QRect CheckableRowDelegate::paintNameAndFigure(QPainter *painter, const QRect &rowRect, int left, int top, int right,
                                               const QString &name, const QFont &figureFont, const QString &figure)
{
    constexpr int kGap = Theme::RowMetrics::narrowGap;
    // The caller's pen is kept because paintName sets the label colour; it is put back before the
    // figure is drawn.
    const QPen figurePen = painter->pen();
    const int figureWidth = QFontMetrics(figureFont).horizontalAdvance(figure);
    // The width left for the name when the figure shares its line, never negative.
    const int besideFigure = qMax(0, right - figureWidth - kGap - left);
    // The figure moves below when the name, plus a spare pixel, is wider than that room. For
    // example, with 234 pixels beside the figure, a name 240 wide gets the whole line and the
    // figure goes to the caption line.
    const bool figureBelow = QFontMetrics(nameFont()).horizontalAdvance(Platform::visibleText(name)) + 1 > besideFigure;
    const QRect captionLine = paintName(painter, left, top, figureBelow ? qMax(0, right - left) : besideFigure, name,
                                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, Qt::ElideMiddle);
    painter->setPen(figurePen);
    paintTrailingText(painter, figureBelow ? captionLine : rowRect, right, figureFont, figure);
    // When the figure sits on the caption line, the returned line is shortened by the figure and
    // gap so the caption stops before it.
    return figureBelow ? captionLine.adjusted(0, 0, -figureWidth - kGap, 0) : captionLine;
}

QFont CheckableRowDelegate::nameFont()
{
    return Theme::font(Theme::TextStyle::subheadline, QFont::Medium);
}

QFont CheckableRowDelegate::captionFont()
{
    return Theme::font(Theme::TextStyle::caption);
}

QSize CheckableRowDelegate::twoLineRowSize(int padding)
{
    // Name line, a 2-pixel gap, then the caption line; the width of 200 is a fixed nominal value.
    const int text = QFontMetrics(nameFont()).height() + 2 + QFontMetrics(captionFont()).height();
    return QSize(200, text + 2 * padding);
}

QRect CheckableRowDelegate::paintName(QPainter *painter, int left, int top, int width, const QString &name, int flags,
                                      Qt::TextElideMode elide)
{
    const int nameHeight = QFontMetrics(nameFont()).height();
    painter->setFont(nameFont());
    painter->setPen(Theme::color(Theme::Color::label));
    // Elided to the width first, so drawText has nothing to clip; visibleText stands in for
    // control characters.
    painter->drawText(QRect(left, top, width, nameHeight), flags,
                      painter->fontMetrics().elidedText(Platform::visibleText(name), elide, width));
    // The caption line starts 2 pixels below the name, the same gap twoLineRowSize counts.
    return QRect(left, top + nameHeight + 2, width, QFontMetrics(captionFont()).height());
}
