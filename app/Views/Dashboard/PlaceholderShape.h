#pragma once

#include <QWidget>

// A plain rounded rectangle in the secondary colour: the loading health card is drawn from
// these, standing where the badge and the texts will be.
class PlaceholderShape : public QWidget
{
    Q_OBJECT

public:
    PlaceholderShape(qreal radius, qreal opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    qreal m_opacity;
};
