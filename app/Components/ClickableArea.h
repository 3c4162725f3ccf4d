#pragma once

#include <QWidget>

// A widget that forwards a click anywhere inside it (children included), or Space or Return
// once reached with the Tab key, as clicked(). A press counts only when released inside and
// without leaving first; the pressed and hovered states are kept for drawing. A card that opens
// something when tapped is a clickable area.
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
