#pragma once

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

// Shorthands over the application's theme for the backup, setup and restore screens: their
// text styles, named colours, symbols and buttons, so the screens read like their outlines.
namespace ScreenStyle {

// Wraps anywhere, so that a path or a name without spaces never widens the screen.
using LineLimitedLabel = Ui::LineLimitedLabel;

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

// The red minus in a circle that takes a custom folder off the list ("removeCustom").
QPushButton *removeButton(int iconSize);

// A rounded panel with a fill and, when outline is valid, a one-point outline.
Ui::RoundedPanel *panel(const QColor &fill, qreal radius, const QColor &outline = QColor());

// Wraps a label's text within maxWidth and reserves the height of its lines. A wrapped label
// placed with an alignment gets neither width nor height for its text from the layout.
void fitWrapped(QLabel *label, int maxWidth);

// Empties a layout whose widgets may be running the very click that rebuilds it: they leave
// the view at once and are deleted once control is back in the event loop.
void clearLayoutLater(QLayout *layout);

// A screen's heading: its bold title over a secondary line (made with subtitle(), or any label
// given), with lineSpacing between them, and an action button on the trailing side placed with
// actionAlignment.
QHBoxLayout *screenHeader(const QString &title, QLabel *subtitle, int lineSpacing, QPushButton *action,
                          Qt::Alignment actionAlignment);
// A heading's secondary line that wraps.
QLabel *subtitle(const QString &text);

// A thin horizontal divider line, in the separator colour unless another is given.
QWidget *divider(const QColor &color = QColor());

// A path shown whole, wrapping anywhere rather than widening the screen, selectable, with a
// "Copy Path" action that copies it without the breaks of its shown lines.
LineLimitedLabel *pathText(const QString &path, TextStyle style, const QColor &color);

// A path on one line in the caption style and the secondary colour, shortened in the middle
// when the row is too narrow, the whole path as its tool tip.
Ui::ElidedLabel *elidedPath(const QString &path);

}
