#include "Views/Common/ScreenStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>

namespace ScreenStyle {

namespace {
bool isDark()
{
    const QColor window = QApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

QPixmap tinted(const QPixmap &source, const QColor &tint)
{
    QPixmap out = source;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), tint);
    return out;
}

QColor pick(const char *light, const char *dark) { return QColor(isDark() ? dark : light); }
}

QPixmap symbolPixmap(const QString &symbolName, int pixelSize, const QColor &tint)
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
    QPixmap pm = icon.pixmap(pixelSize, pixelSize);
    if (pm.isNull()) {
        pm = QPixmap(pixelSize, pixelSize);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(pm.rect()).adjusted(2, 2, -2, -2));
    }
    Q_UNUSED(symbolName);
    return tinted(pm, tint);
}

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont font(TextStyle style, QFont::Weight weight)
{
    // Sizes follow the desktop text styles, a little larger than their point sizes so that
    // they read at the same size on a 96 dpi screen.
    switch (style) {
    case TextStyle::LargeTitle: return systemFont(28, weight);
    case TextStyle::Title: return systemFont(24, weight);
    case TextStyle::Title2: return systemFont(20, weight);
    case TextStyle::Title3: return systemFont(17, weight);
    case TextStyle::Headline: return systemFont(14, weight == QFont::Normal ? QFont::DemiBold : weight);
    case TextStyle::Body: return systemFont(14, weight);
    case TextStyle::Subheadline: return systemFont(13, weight);
    case TextStyle::Caption: return systemFont(11, weight);
    }
    return systemFont(14, weight);
}

QColor accent() { return QApplication::palette().color(QPalette::Highlight); }
QColor primary() { return QApplication::palette().color(QPalette::WindowText); }
QColor secondary()
{
    QColor c = primary();
    c.setAlphaF(0.55);
    return c;
}
QColor controlBackground() { return QApplication::palette().color(QPalette::Base); }
QColor green() { return pick("#28a745", "#32d74b"); }
QColor blue() { return pick("#007aff", "#0a84ff"); }
QColor orange() { return pick("#f08c00", "#ff9f0a"); }
QColor red() { return pick("#e5362c", "#ff453a"); }
QColor purple() { return pick("#a550d6", "#bf5af2"); }
QColor teal() { return pick("#2ea7c0", "#40c8e0"); }

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.isValid() ? color : primary());
    label->setPalette(p);
}

QLabel *label(const QString &text, TextStyle style, const QColor &color, QFont::Weight weight, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font(style, weight));
    setLabelColor(l, color);
    return l;
}

void setSymbol(QLabel *label, const QString &symbolName, int pixelSize, const QColor &tint)
{
    label->setProperty("symbolName", symbolName);
    label->setPixmap(symbolPixmap(symbolName, pixelSize, tint));
    label->setFixedSize(pixelSize, pixelSize);
    label->setAlignment(Qt::AlignCenter);
}

QLabel *symbol(const QString &symbolName, int pixelSize, const QColor &tint, QWidget *parent)
{
    auto *l = new QLabel(parent);
    setSymbol(l, symbolName, pixelSize, tint);
    return l;
}

QPushButton *button(const QString &title, ButtonKind kind, const QString &symbolName, QWidget *parent)
{
    auto *b = new QPushButton(title, parent);
    b->setCursor(Qt::PointingHandCursor);
    if (!symbolName.isEmpty()) {
        const QColor tint = kind == ButtonKind::Prominent ? QColor(Qt::white) : accent();
        b->setIcon(QIcon(symbolPixmap(symbolName, 16, tint)));
        b->setProperty("symbolName", symbolName);
    }
    switch (kind) {
    case ButtonKind::Bordered:
        break;
    case ButtonKind::Prominent:
        setProminentColor(b, accent());
        break;
    case ButtonKind::Plain:
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
        break;
    case ButtonKind::Link:
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 2px; }"
                                        "QPushButton:hover { text-decoration: underline; }")
                             .arg(accent().name()));
        break;
    }
    return b;
}

void setProminentColor(QPushButton *button, const QColor &background)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                         " border-radius: 6px; padding: 6px 16px; font-weight: 600; }"
                                         "QPushButton:hover { background-color: %2; }"
                                         "QPushButton:disabled { background-color: %3; color: #f0f0f0; }")
                              .arg(background.name(), background.lighter(110).name(), QColor(Qt::gray).name()));
}

void addStretch(QBoxLayout *layout) { layout->addStretch(1); }

}

RoundedPanel::RoundedPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void RoundedPanel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedPanel::setFill(const QColor &color)
{
    m_fill = color;
    update();
}

void RoundedPanel::setOutline(const QColor &color)
{
    m_outline = color;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    if (m_fill.isValid())
        p.fillPath(path, m_fill);
    if (m_outline.isValid()) {
        p.setPen(QPen(m_outline, 1));
        p.drawPath(path);
    }
}
