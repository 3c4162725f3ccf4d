#pragma once

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

// Shorthands over the application's theme for the backup, setup and restore screens: their
// text styles, named colours, symbols and buttons, so the screens read like their outlines.
namespace ScreenStyle {

using TextStyle = Theme::TextStyle;

QFont font(TextStyle style, int weight = -1);
QFont systemFont(int pixelSize, int weight = QFont::Normal);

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

// A label showing text as plain text, never as markup; an invalid colour is the label colour.
QLabel *label(const QString &text, TextStyle style, const QColor &color = QColor(), int weight = -1,
              QWidget *parent = nullptr);
void setLabelColor(QLabel *label, const QColor &color);

QPixmap symbolPixmap(const QString &symbolName, int pixelSize, const QColor &tint);
AppPlatform::SymbolView *symbol(const QString &symbolName, int pixelSize, const QColor &tint,
                                QWidget *parent = nullptr);

enum class ButtonKind { Bordered, Prominent, Plain, Link };
QPushButton *button(const QString &title, ButtonKind kind, const QString &symbolName = QString(),
                    QWidget *parent = nullptr);

// A rounded panel with a fill and, when outline is valid, a one-point outline.
Ui::RoundedPanel *panel(const QColor &fill, qreal radius, const QColor &outline = QColor());

// A thin horizontal divider line.
QWidget *divider();

}
