#pragma once

#include <QAbstractButton>

// An on/off switch: a pill-shaped track in the accent colour when on, with a round knob.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
