#include "Components/Ui.h"

#include "Platform/SymbolIcons.h"

#include <QAction>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace Ui {

namespace {
constexpr int kButtonSymbolSize = 14;
constexpr int kButtonSymbolGap = 4;

// As on the system's own buttons, a click does not take the keyboard focus: the focus mark
// shows where the keyboard is, not where the pointer was.
void takesFocusByKeyboard(QWidget *w)
{
    w->setFocusPolicy(Qt::TabFocus);
}
}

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
    // What is copied is the whole text, however short the line has cut it.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("copyText"));
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(m_text); });
    addAction(copy);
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

LineLimitedLabel::LineLimitedLabel(const QString &text, int maxLines)
    : m_full(text)
    , m_maxLines(qMax(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setToolTip(Ui::plainToolTip(text));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QLabel::setText(text);
}

QString LineLimitedLabel::fitted(int width, int *lines) const
{
    // Lay the text out at the given width; when it needs more lines than allowed, keep the
    // allowed ones and end the last with an ellipsis.
    QTextLayout layout(m_full, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> ranges;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1, width));
        ranges.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (lines)
        *lines = qMin<int>(qMax<qsizetype>(1, ranges.size()), m_maxLines);
    // The breaks are made here, so that a long path without spaces wraps as well as a sentence.
    QStringList shown;
    for (int i = 0; i < ranges.size() && i < m_maxLines; ++i) {
        QString line = m_full.mid(ranges.at(i).first, ranges.at(i).second);
        if (i == m_maxLines - 1 && ranges.size() > m_maxLines)
            line = fontMetrics().elidedText(m_full.mid(ranges.at(i).first), Qt::ElideRight, qMax(1, width));
        while (line.endsWith(u' '))
            line.chop(1);
        shown << line;
    }
    return shown.join(u'\n');
}

int LineLimitedLabel::heightForWidth(int width) const
{
    // The lines are laid out inside the margins, not across the whole label.
    const QMargins margins = contentsMargins();
    int lines = 1;
    fitted(width - margins.left() - margins.right(), &lines);
    return lines * fontMetrics().lineSpacing() + 2 + margins.top() + margins.bottom();
}

QSize LineLimitedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int w = qMin(fontMetrics().horizontalAdvance(m_full) + 2, 600) + margins.left() + margins.right();
    return {w, heightForWidth(w)};
}

QSize LineLimitedLabel::minimumSizeHint() const
{
    return {40, fontMetrics().lineSpacing()};
}

void LineLimitedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QString shown = fitted(contentsRect().width(), nullptr);
    if (shown != text())
        QLabel::setText(shown);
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
    takesFocusByKeyboard(b);
    b->setFont(Theme::font(Theme::TextStyle::subheadline));
    b->setProperty("linkButton", true);
    const QColor accent = Theme::color(Theme::Color::accent);
    // The focus mark takes the room of an invisible border, so focus never moves the text.
    b->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 4px; background: transparent;"
                                    " color: %1; padding: 0 1px; }"
                                    "QPushButton:hover { text-decoration: underline; }"
                                    "QPushButton:pressed { color: %2; }"
                                    "QPushButton:focus { border-color: %3; }")
                         .arg(accent.name(), accent.darker(130).name(), Theme::color(Theme::Color::focusRing).name()));
    return b;
}

QString disabledProminentStyle()
{
    const QString fill = Theme::color(Theme::Color::disabledFill).name();
    return QStringLiteral("QPushButton:disabled { background: %1; border-color: %1; color: %2; }")
        .arg(fill, Theme::color(Theme::Color::disabledLabel).name());
}

namespace {
// The symbol before a button's text, at the text's colour, with room after it: the style puts
// only a hair between a symbol and the text.
void setButtonSymbol(QPushButton *b, const QString &symbol, const QColor &color)
{
    if (symbol.isEmpty())
        return;
    b->setIcon(AppPlatform::Symbols::icon(symbol, color, kButtonSymbolSize, kButtonSymbolGap));
    b->setIconSize(QSize(kButtonSymbolSize + kButtonSymbolGap, kButtonSymbolSize));
    b->setProperty("symbolName", symbol);
}
}

// A focused button trades one pixel of padding for a two-pixel mark, keeping its size.
QPushButton *filledButton(const QString &text, const QColor &fill, const QString &symbol, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    takesFocusByKeyboard(b);
    b->setFont(Theme::font(Theme::TextStyle::body, QFont::Medium));
    setButtonSymbol(b, symbol, Qt::white);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 6px; padding: 5px 14px; }"
                                    "QPushButton:hover { background: %3; }"
                                    "QPushButton:pressed { background: %2; }"
                                    "QPushButton:focus { border: 2px solid %4; padding: 4px 13px; }"
                                    "%5")
                         .arg(fill.name(), fill.darker(120).name(), fill.lighter(110).name(),
                              Theme::color(Theme::Color::focusRingOnAccent).name(), disabledProminentStyle()));
    return b;
}

QPushButton *borderedButton(const QString &text, const QString &symbol, bool prominent, QWidget *parent)
{
    if (prominent)
        return filledButton(text, Theme::color(Theme::Color::accent), symbol, parent);
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    takesFocusByKeyboard(b);
    b->setFont(Theme::font(Theme::TextStyle::body, QFont::Medium));
    const QColor fg = Theme::color(Theme::Color::label);
    setButtonSymbol(b, symbol, fg);
    const bool dark = Theme::isDark();
    const QString bg = dark ? QStringLiteral("#3a3a3c") : QStringLiteral("#ffffff");
    const QString border = dark ? QStringLiteral("#4a4a4d") : QStringLiteral("#c9c9ce");
    const QString hover = dark ? QStringLiteral("#444447") : QStringLiteral("#f4f4f6");
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 5px 12px; }"
                                    "QPushButton:hover { background: %4; }"
                                    "QPushButton:pressed { background: %3; }"
                                    "QPushButton:focus { border: 2px solid %5; padding: 4px 11px; }")
                         .arg(bg, fg.name(QColor::HexArgb), border, hover, Theme::color(Theme::Color::focusRing).name()));
    return b;
}

QPushButton *symbolButton(const QString &symbol, const QColor &color, int size, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    takesFocusByKeyboard(b);
    b->setIcon(AppPlatform::Symbols::icon(symbol, color, size));
    b->setIconSize(QSize(size, size));
    b->setFixedSize(size + 8, size + 8);
    b->setProperty("symbolName", symbol);
    b->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 5px; background: transparent; }"
                                    "QPushButton:hover { background: %1; }"
                                    "QPushButton:focus { border-color: %2; }")
                         .arg(Theme::color(Theme::Color::secondaryLabel, 0.15).name(QColor::HexArgb),
                              Theme::color(Theme::Color::focusRing).name()));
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
