#pragma once

#include "Platform/Theme.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// Small building blocks every view of the windowed application uses, so that texts are never
// read as markup, colours follow the appearance and cards share one shape.
namespace Ui {

// A plain-text label in a text style; a data text (a name, a path, a message) is never read as
// HTML. An invalid colour means the label colour.
QLabel *label(const QString &text, Theme::TextStyle style, int weight = -1,
              Theme::Color color = Theme::Color::label, QWidget *parent = nullptr);
void setLabelColor(QLabel *label, const QColor &color);

// A tooltip that shows the text exactly as it is: Qt reads a tooltip that looks like markup as
// HTML, so a file named "<img src=…>" would otherwise be rendered instead of shown.
QString plainToolTip(const QString &text);

// A one-line text that cuts itself short with an ellipsis (at the end, in the middle…) instead
// of widening the window or being clipped.
class ElidedLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // The text as it fits now (with the ellipsis when cut).
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
    QColor m_color;
};

ElidedLabel *elidedLabel(const QString &text, Theme::TextStyle style, Qt::TextElideMode mode,
                         Theme::Color color = Theme::Color::label, int weight = -1, QWidget *parent = nullptr);

// A wrapped plain text shown on at most maxLines lines; a longer text ends in an ellipsis on
// the last line. The whole text stays available as text() and as the tool tip.
class LineLimitedLabel : public QLabel
{
public:
    LineLimitedLabel(const QString &text, int maxLines);
    QString fullText() const { return m_full; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString fitted(int width, int *lines) const;
    QString m_full;
    int m_maxLines;
};

// A rounded rectangle behind its children: fill, optional outline, optional soft shadow.
class RoundedPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RoundedPanel(QWidget *parent = nullptr);
    void setRadius(qreal radius) { m_radius = radius; update(); }
    qreal radius() const { return m_radius; }
    void setFill(const QColor &fill) { m_fill = fill; update(); }
    QColor fill() const { return m_fill; }
    void setOutline(const QColor &color, qreal width) { m_outline = color; m_outlineWidth = width; update(); }
    QColor outline() const { return m_outline; }
    void setShadow(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius = 12;
    QColor m_fill;
    QColor m_outline;
    qreal m_outlineWidth = 0;
    bool m_shadow = false;
};

// A button styled as a text link (the link button style).
QPushButton *linkButton(const QString &text, QWidget *parent = nullptr);
// A push button filled with a colour, its text and symbol in white.
QPushButton *filledButton(const QString &text, const QColor &fill, const QString &symbol = QString(),
                          QWidget *parent = nullptr);
// A bordered push button, optionally with a symbol; prominent fills it with the accent colour.
QPushButton *borderedButton(const QString &text, const QString &symbol = QString(),
                            bool prominent = false, QWidget *parent = nullptr);
// The style sheet rule of a filled (prominent) button that is disabled: white on a faded accent
// or on grey cannot be read, in either appearance.
QString disabledProminentStyle();
// A borderless button showing only a symbol.
QPushButton *symbolButton(const QString &symbol, const QColor &color, int size, QWidget *parent = nullptr);

// A widget that forwards a click anywhere inside it (children included), or Space or Return
// once reached with the Tab key, as clicked(). A press counts only when released inside and
// without leaving first; the pressed and hovered states are kept for drawing.
class ClickableArea : public QWidget
{
    Q_OBJECT

public:
    explicit ClickableArea(QWidget *parent = nullptr);
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hover; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_pressed = false;
    bool m_hover = false;
};

// Fills a screen with a frameless scroll area whose content is one column with the given margin
// on all four sides and spacing between its items; returns the column. scroll, when given,
// receives the scroll area.
QVBoxLayout *scrollingColumn(QWidget *screen, int margin, int spacing, QScrollArea **scroll = nullptr);

// Removes and deletes every item of a layout, nested layouts and widgets included.
void clearLayout(QLayout *layout);

}
