#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

// The look shared by the backup, setup and restore screens: the desktop text styles, the named
// system colours and the rounded, tinted panels their cards are drawn on. Kept in one place so
// that the screens read alike in light and dark appearance.
namespace ScreenStyle {

enum class TextStyle { LargeTitle, Title, Title2, Title3, Headline, Body, Subheadline, Caption };

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Named colours. The palette-dependent ones follow the widget's current appearance.
QColor accent();
QColor primary();
QColor secondary();
QColor controlBackground();
QColor green();
QColor blue();
QColor orange();
QColor red();
QColor purple();
QColor teal();
QColor withAlpha(QColor color, double opacity);

// A label showing text as plain text, never as markup: names, paths and messages come from
// the user's disk and must read exactly as they are.
QLabel *label(const QString &text, TextStyle style, const QColor &color = QColor(),
              QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
void setLabelColor(QLabel *label, const QColor &color);
// The symbol image of the platform's symbol set named symbolName, tinted.
QPixmap symbolPixmap(const QString &symbolName, int pixelSize, const QColor &tint);
// A symbol image of the platform's symbol set, at a given pixel size and tint.
QLabel *symbol(const QString &symbolName, int pixelSize, const QColor &tint, QWidget *parent = nullptr);
void setSymbol(QLabel *label, const QString &symbolName, int pixelSize, const QColor &tint);

enum class ButtonKind { Bordered, Prominent, Plain, Link };
QPushButton *button(const QString &title, ButtonKind kind, const QString &symbolName = QString(),
                    QWidget *parent = nullptr);
void setProminentColor(QPushButton *button, const QColor &background);

// Flexible space inside a box layout.
void addStretch(QBoxLayout *layout);

}

// A rounded rectangle with a fill and an optional one-point outline, behind whatever layout
// it holds. Colours given as functions are re-evaluated on every paint, so a panel follows a
// change of appearance without being rebuilt.
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedPanel(QWidget *parent = nullptr);
    void setRadius(qreal radius);
    void setFill(const QColor &color);
    void setOutline(const QColor &color);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius = 12;
    QColor m_fill;
    QColor m_outline;
};
