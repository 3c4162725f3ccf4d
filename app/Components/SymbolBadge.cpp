/*
 * Paints a symbol centred on a circle filled with the symbol's colour at 10% opacity, on a fixed
 * square the size of the diameter.
 */
#include "Components/SymbolBadge.h"

#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QPainter>

SymbolBadge::SymbolBadge(const QString &symbol, const QColor &color, int diameter, int symbolSize, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_diameter(diameter)
    , m_symbolSize(symbolSize > 0 ? symbolSize : qRound(diameter * 0.45))
{
    setFixedSize(diameter, diameter);
    setProperty("symbolName", symbol);
}

void SymbolBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withOpacity(m_color, 0.1));
    p.drawEllipse(rect());
    const int s = m_symbolSize;
    // The pixmap is made at the screen's pixel ratio so the symbol stays sharp on high-density
    // displays.
    const QPixmap pm = AppPlatform::Symbols::pixmap(m_symbol, s, m_color, devicePixelRatioF());
    p.drawPixmap((width() - s) / 2, (height() - s) / 2, pm);
}
