#pragma once

#include <QAbstractButton>

// An on/off switch: a pill-shaped track in the accent colour when on, with a round knob.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget *parent = nullptr);
    // A 36 by 20 track with room around it for the focus mark.
    QSize sizeHint() const override { return {36 + 2 * kFocusMargin, 20 + 2 * kFocusMargin}; }
    static constexpr int kFocusMargin = 4;

protected:
    void paintEvent(QPaintEvent *event) override;
};
