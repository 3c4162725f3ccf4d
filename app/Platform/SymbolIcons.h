#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace AppPlatform {

// The symbols the screens name (the system symbol names of the original design) drawn with
// icons of the freedesktop theme. One table maps every symbol name to a theme icon; a symbol
// the table or the theme lacks is drawn as a plain ring, never left blank.
namespace Symbols {

// The theme icon name for a symbol ("folder.fill" -> "folder-symbolic"); empty when unmapped.
QString themeIconName(const QString &symbol);
// Every symbol name of the table.
QStringList knownSymbols();
// Whether the installed icon theme has an icon for the symbol.
bool hasThemeIcon(const QString &symbol);
// The symbol as a pixmap of size x size device-independent pixels, tinted with color
// (monochrome theme icons take the colour; the drawn fallback uses it too).
QPixmap pixmap(const QString &symbol, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// The symbol as an icon tinted for normal and disabled use; trailingGap leaves that much
// empty room after it, where a button's text would otherwise touch it.
QIcon icon(const QString &symbol, const QColor &color, int size = 16, int trailingGap = 0);
}

// A symbol drawn in a square of the given size. The symbol name stays readable as the
// "symbolName" property, so tests can check which symbol a screen shows.
class SymbolView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName WRITE setSymbolName)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit SymbolView(const QString &symbolName, int size, const QColor &color, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbol; }
    void setSymbolName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int symbolSize() const { return m_size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_size;
    QColor m_color;
};

}
