#include "Components/Ui.h"

#include "Platform/SymbolIcons.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Ui {

QLabel *label(const QString &text, Theme::TextStyle style, int weight, Theme::Color color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(Theme::font(style, weight));
    setLabelColor(l, Theme::color(color));
    return l;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    label->setPalette(p);
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent), m_text(text), m_mode(mode), m_color(Theme::color(Theme::Color::label))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(plainToolTip(text));
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    setToolTip(plainToolTip(text));
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

// A row taller than the font's height: at small sizes an underscore falls below the descent and
// would be cut off at the bottom edge.
static int lineHeight(const QFontMetrics &fm)
{
    return fm.height() + 1;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(m_text) + 1, lineHeight(fm)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {qMin(fm.horizontalAdvance(m_text) + 1, fm.horizontalAdvance(QStringLiteral("M…M")) * 2), lineHeight(fm)};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

ElidedLabel *elidedLabel(const QString &text, Theme::TextStyle style, Qt::TextElideMode mode,
                         Theme::Color color, int weight, QWidget *parent)
{
    auto *l = new ElidedLabel(text, mode, parent);
    l->setFont(Theme::font(style, weight));
    l->setColor(Theme::color(color));
    return l;
}

RoundedPanel::RoundedPanel(QWidget *parent) : QWidget(parent)
{
    m_fill = Theme::color(Theme::Color::controlBackground);
}

void RoundedPanel::setShadow(bool on)
{
    m_shadow = on;
    if (on) {
        auto *effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(QColor(0, 0, 0, 13)); // black at 5%
        effect->setBlurRadius(10);             // a blur radius of 5 as the effect counts it
        effect->setOffset(0, 2);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_outlineWidth > 0 ? m_outlineWidth / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    p.fillPath(path, m_fill);
    if (m_outlineWidth > 0 && m_outline.isValid() && m_outline.alpha() > 0) {
        p.setPen(QPen(m_outline, m_outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(Theme::font(Theme::TextStyle::subheadline));
    b->setProperty("linkButton", true);
    const QColor accent = Theme::color(Theme::Color::accent);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 0 2px; }"
                                    "QPushButton:hover { text-decoration: underline; }"
                                    "QPushButton:pressed { color: %2; }")
                         .arg(accent.name(), accent.darker(130).name()));
    return b;
}

QString disabledProminentStyle()
{
    const QString fill = Theme::color(Theme::Color::disabledFill).name();
    return QStringLiteral("QPushButton:disabled { background: %1; border-color: %1; color: %2; }")
        .arg(fill, Theme::color(Theme::Color::disabledLabel).name());
}

QPushButton *borderedButton(const QString &text, const QString &symbol, bool prominent, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(Theme::font(Theme::TextStyle::body, QFont::Medium));
    const QColor fg = prominent ? QColor(Qt::white) : Theme::color(Theme::Color::label);
    if (!symbol.isEmpty()) {
        b->setIcon(AppPlatform::Symbols::icon(symbol, fg, 14));
        b->setIconSize(QSize(14, 14));
        b->setProperty("symbolName", symbol);
    }
    const bool dark = Theme::isDark();
    if (prominent) {
        const QColor accent = Theme::color(Theme::Color::accent);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 6px; padding: 5px 14px; }"
                                        "QPushButton:hover { background: %3; }"
                                        "QPushButton:pressed { background: %2; }"
                                        "%4")
                             .arg(accent.name(), accent.darker(120).name(), accent.lighter(110).name(),
                                  disabledProminentStyle()));
    } else {
        const QString bg = dark ? QStringLiteral("#3a3a3c") : QStringLiteral("#ffffff");
        const QString border = dark ? QStringLiteral("#4a4a4d") : QStringLiteral("#c9c9ce");
        const QString hover = dark ? QStringLiteral("#444447") : QStringLiteral("#f4f4f6");
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 5px 12px; }"
                                        "QPushButton:hover { background: %4; }"
                                        "QPushButton:pressed { background: %3; }")
                             .arg(bg, fg.name(QColor::HexArgb), border, hover));
    }
    return b;
}

QPushButton *symbolButton(const QString &symbol, const QColor &color, int size, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppPlatform::Symbols::icon(symbol, color, size));
    b->setIconSize(QSize(size, size));
    b->setFixedSize(size + 8, size + 8);
    b->setProperty("symbolName", symbol);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                    "QPushButton:hover { background: %1; border-radius: 5px; }")
                         .arg(Theme::color(Theme::Color::secondaryLabel, 0.15).name(QColor::HexArgb)));
    return b;
}

ClickableArea::ClickableArea(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ClickableArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    event->accept();
}

void ClickableArea::mouseReleaseEvent(QMouseEvent *event)
{
    const bool fire = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    event->accept();
    if (fire)
        emit clicked();
}

void ClickableArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickableArea::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void ClickableArea::leaveEvent(QEvent *)
{
    m_hover = false;
    m_pressed = false;
    update();
}

QVBoxLayout *scrollingColumn(QWidget *screen, int margin, int spacing, QScrollArea **scroll)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(screen);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    outer->addWidget(area);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    area->setWidget(content);
    if (scroll)
        *scroll = area;
    return column;
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *l = item->layout())
            clearLayout(l);
        delete item;
    }
}

}
