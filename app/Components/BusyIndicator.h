#pragma once

#include <QWidget>

class QVariantAnimation;

// The spinning indicator of work whose length is not known: twelve spokes in the secondary
// colour, the brightest one going round. It turns only while it is shown.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    int m_step = 0;
    QVariantAnimation *m_turn = nullptr;
};
