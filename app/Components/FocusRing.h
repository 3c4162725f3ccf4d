#pragma once

#include <QObject>

class QWidget;
class RingOverlay;

// Rings a control plainly along its edge while it has the keyboard, for the controls whose own
// mark of the keys is too faint to be seen (a pop-up list, a text field, a borderless menu
// button, a clickable row): the style's mark on them differs by a shade at most.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    // Rings `control`, which owns the ring from then on; `radius` rounds its corners as the
    // control's own are.
    explicit FocusRing(QWidget *control, qreal radius = 6);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    RingOverlay *m_ring;
};
