/*
 * Draws a fixed 36 × 36 widget that fills a rounded square with a colour and places an 18-point
 * symbol in its middle. set replaces the icon, the fill and the tint at once and repaints.
 */
#include "Views/Backup/SymbolTile.h"

#include "Platform/SymbolIcons.h"

#include <QPainter>
#include <QPainterPath>

SymbolTile::SymbolTile(QWidget *parent) : QWidget(parent)
{
    setFixedSize(36, 36);
    m_symbol = new AppPlatform::SymbolView(QString(), 18, QColor(), this);
    // 9 on each side centres the 18-point symbol in the 36-point square.
    m_symbol->setGeometry(9, 9, 18, 18);
}

void SymbolTile::set(const QString &icon, const QColor &fill, const QColor &tint)
{
    m_icon = icon;
    m_fill = fill;
    m_symbol->setSymbolName(icon);
    m_symbol->setColor(tint);
    update();
}

void SymbolTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // Only the fill is painted here; the child symbol view draws itself on top.
    p.fillPath(path, m_fill);
}
