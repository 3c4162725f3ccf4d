#pragma once

#include <QColor>
#include <QWidget>

// A rounded rectangle behind its children: a fill, an optional outline and an optional soft
// shadow. Cards, grouped rows, chips and tinted notes are all panels.
class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr);
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    void setFill(const QColor &fill);
    QColor fill() const { return m_fill; }
    void setOutline(const QColor &color, qreal width);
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
