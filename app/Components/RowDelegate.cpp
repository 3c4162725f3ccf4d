/*
 * Base delegate for list rows that carry buttons. A subclass reports each row's buttons through
 * buttons(). The delegate paints them by rendering hidden, cached push buttons into pixmaps. It
 * tracks hover and press itself in editorEvent and emits buttonClicked when a press is released on
 * the same button. Buttons disabled by name are greyed, skipped by hit testing and never pressed.
 * Static helpers place buttons and text at a row's trailing edge and paint symbols and highlights.
 */
#include "Components/RowDelegate.h"

#include "Components/MonospacedDigits.h"
#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>

RowDelegate::RowDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

RowDelegate::~RowDelegate()
{
    // The delegate deletes every prototype it created and cached.
    qDeleteAll(m_prototypes);
}

QList<RowDelegate::Button> RowDelegate::buttons(const QRect &, const QModelIndex &) const
{
    // The base reports no buttons, so painting, hit tests, tool tips and row menus do nothing
    // until a subclass overrides this.
    return {};
}

// One hidden button per text and symbol, rendered wherever a row shows it: the rows look like
// every other button of the application without a widget of their own.
QPushButton *RowDelegate::prototype(const QString &text, const QString &symbol, bool plain) const
{
    // A unit separator joins text and symbol, so "a" with "bc" and "ab" with "c" give different
    // keys. The suffix caches a plain button apart from a bordered one with the same text and
    // symbol.
    const QString key = text + QChar(u'\x1f') + symbol + (plain ? QStringLiteral("\x1fplain") : QString());
    // A reference into the map: an unseen key creates a null entry that the branch below fills in
    // place.
    QPushButton *&button = m_prototypes[key];
    if (!button) {
        // A plain symbol is drawn at the size of the caption text it stands beside.
        button = plain ? Ui::symbolButton(symbol, Theme::pixelSize(Theme::TextStyle::caption) + 2,
                                          Theme::color(Theme::Color::secondaryLabel))
                       : Ui::button(text, Ui::ButtonStyle::bordered, symbol);
        // It never appears on screen but can still be rendered and measured; polishing applies the
        // style before the first size is read.
        button->setAttribute(Qt::WA_DontShowOnScreen);
        button->ensurePolished();
    }
    return button;
}

QSize RowDelegate::buttonSize(const QString &text, const QString &symbol, bool plain) const
{
    QPushButton *button = prototype(text, symbol, plain);
    // A bordered button is measured by its size hint; a plain one by the size it has.
    return plain ? button->size() : button->sizeHint();
}

void RowDelegate::paintButtons(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool rowHovered = option.state & QStyle::State_MouseOver;
    for (const Button &b : buttons(option.rect, index)) {
        QPushButton *button = prototype(b.text, b.symbol, b.plain);
        // One prototype serves every row that shows it, so its size and state are set anew before
        // each render.
        button->resize(b.rect.size());
        const bool enabled = isButtonEnabled(b.name);
        const bool pressed = enabled && m_pressedIndex == index && m_pressedButton == b.name;
        const bool hovered = enabled && rowHovered && hoveredButton(index) == b.name;
        button->setEnabled(enabled);
        button->setDown(pressed);
        // The attribute lets the style draw the hover look although no pointer is over the hidden
        // button.
        button->setAttribute(Qt::WA_UnderMouse, hovered || pressed);
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Rendered at the device's pixel ratio to stay sharp: an 80×24 button at ratio 2 fills
        // 160×48 pixels.
        QPixmap picture(b.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        button->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->drawPixmap(b.rect.topLeft(), picture);
    }
}

int RowDelegate::listWidth(const QStyleOptionViewItem &option)
{
    // The viewport's width when the option comes from a view; otherwise the row's own width.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QString RowDelegate::buttonAt(const QPoint &position, const QRect &rowRect, const QModelIndex &index) const
{
    // A disabled button is no hit, so it neither shows hover nor takes a press.
    for (const Button &b : buttons(rowRect, index))
        if (b.rect.contains(position) && isButtonEnabled(b.name))
            return b.name;
    return QString();
}

void RowDelegate::setButtonEnabled(const QString &name, bool enabled)
{
    if (enabled)
        m_disabled.remove(name);
    else
        m_disabled.insert(name);
}

bool RowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                              const QModelIndex &index)
{
    auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    QWidget *viewport = view ? view->viewport() : nullptr;
    // Repaints only this row, and nothing when the option carries no view.
    const auto repaint = [&] {
        if (viewport)
            viewport->update(option.rect);
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QString over = buttonAt(static_cast<QMouseEvent *>(event)->position().toPoint(), option.rect, index);
        // Repaints only when the hovered row or button changes, not on every move.
        if (m_hoverIndex != index || m_hoverButton != over) {
            m_hoverIndex = index;
            m_hoverButton = over;
            repaint();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QString hit = buttonAt(mouse->position().toPoint(), option.rect, index);
        // Only a left press on an enabled button is taken; anything else goes to the base
        // delegate.
        if (mouse->button() != Qt::LeftButton || hit.isEmpty())
            break;
        m_pressedIndex = index;
        m_pressedButton = hit;
        repaint();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release with no button press under way goes on to the base delegate.
        if (m_pressedButton.isEmpty())
            break;
        const QString hit = buttonAt(mouse->position().toPoint(), option.rect, index);
        const QPersistentModelIndex pressedIndex = m_pressedIndex;
        const QString pressed = m_pressedButton;
        // The press is cleared before the signal, so the repaint and anything a slot does see no
        // button held down.
        m_pressedIndex = QPersistentModelIndex();
        m_pressedButton.clear();
        repaint();
        // A click counts only when released on the button it began on.
        if (pressedIndex == index && hit == pressed)
            emit buttonClicked(index, pressed);
        return true;
    }
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                            const QModelIndex &index)
{
    return showButtonToolTip(event, view, option, index) || QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool RowDelegate::showButtonToolTip(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    for (const Button &b : buttons(option.rect, index)) {
        if (!b.toolTip.isEmpty() && b.rect.contains(event->pos())) {
            // Held to the button: the rest of the row may have a tip of its own.
            QToolTip::showText(event->globalPos(), b.toolTip, view->viewport(), b.rect);
            return true;
        }
    }
    return false;
}

QString RowDelegate::hoveredButton(const QModelIndex &index) const
{
    return m_hoverIndex == index ? m_hoverButton : QString();
}

bool RowDelegate::isLastRow(const QModelIndex &index)
{
    // Counts the rows under the same parent, so in a tree this is the last child of its parent.
    return index.row() == index.model()->rowCount(index.parent()) - 1;
}

QRect RowDelegate::centredIn(const QRect &band, int left, const QSize &size)
{
    // Vertically centred one pixel low: a band from y 0 to 39 has centre 19, so a 24-high button
    // gets top 19 - 12 + 1 = 8.
    return QRect(QPoint(left, band.center().y() - size.height() / 2 + 1), size);
}

RowDelegate::Button RowDelegate::trailingButton(const QRect &band, int margin, const QString &name, const QString &text,
                                                const QString &symbol, const QString &toolTip) const
{
    const QSize size = buttonSize(text, symbol);
    // band.right() is the last pixel inside, so right()+1 is the band's end: with a band from 0 to
    // 399, a margin of 12 and a width of 80, the button spans 308 to 387.
    return {name, text, symbol, centredIn(band, band.right() + 1 - margin - size.width(), size), toolTip};
}

RowDelegate::Button RowDelegate::trailingSymbolButton(const QRect &band, int margin, const QString &name,
                                                      const QString &symbol, const QString &toolTip) const
{
    const QSize size = buttonSize(QString(), symbol, true);
    // Placed as trailingButton places its button, but flagged plain so it is sized and drawn as a
    // bare symbol.
    return {name, QString(), symbol, centredIn(band, band.right() + 1 - margin - size.width(), size), toolTip, true};
}

void RowDelegate::paintSymbol(QPainter *painter, const QRect &square, const QString &name, const QColor &color)
{
    // The symbol's pixmap is requested at the square's width and the device's pixel ratio; the
    // square's height plays no part.
    painter->drawPixmap(square.topLeft(), AppPlatform::Symbols::pixmap(name, square.width(), color,
                                                                       painter->device()->devicePixelRatioF()));
}

int RowDelegate::paintTrailingText(QPainter *painter, const QRect &band, int right, const QFont &font,
                                   const QString &text)
{
    // Right-aligned to end at `right`; the width is returned so a caller can step left and place
    // the next item.
    const int width = QFontMetrics(font).horizontalAdvance(text);
    painter->setFont(font);
    painter->drawText(QRect(right - width, band.top(), width, band.height()), Qt::AlignRight | Qt::AlignVCenter, text);
    return width;
}

int RowDelegate::paintTrailingDigits(QPainter *painter, const QRect &band, int right, const QFont &font,
                                     const QString &text)
{
    // Placed like paintTrailingText, but measured and drawn through MonospacedDigits.
    const int width = MonospacedDigits::width(font, text);
    MonospacedDigits::draw(painter, QRect(right - width, band.top(), width, band.height()), Qt::AlignRight, font, text);
    return width;
}

void RowDelegate::paintRoundedHighlight(QPainter *painter, const QStyleOptionViewItem &option, const QColor &fill)
{
    const bool focused = option.state & QStyle::State_HasFocus;
    // An invalid colour means no fill, while a focused row still gets its ring alone.
    if (!fill.isValid() && !focused)
        return;
    QPainterPath shape;
    // Inset four pixels at the sides and one at top and bottom: a 300×36 row gives a 292×34 shape
    // with 6-pixel corners.
    shape.addRoundedRect(QRectF(option.rect.adjusted(4, 1, -4, -1)), 6, 6);
    if (fill.isValid())
        painter->fillPath(shape, fill);
    if (focused) {
        painter->setPen(QPen(Theme::color(Theme::Color::focusRing), 2));
        painter->drawPath(shape);
    }
}
