#pragma once

#include <QWidget>

class QVariantAnimation;

// The circular progress of a running backup: a faint track and an accent arc that starts at
// the top and grows clockwise, easing to each new fraction.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(QWidget *parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_target; }
    // The fraction the arc shows at this moment, on its way to fraction().
    double shownFraction() const { return m_shown; }
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_shown = 0;
    double m_target = 0;
    QVariantAnimation *m_animation = nullptr;
};
