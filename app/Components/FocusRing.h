#pragma once

#include <QObject>

class QWidget;

// Rings a control plainly along its edge while it has the keyboard, for the controls whose own
// mark of the keys is too faint to be seen (a pop-up list, a text field, a borderless menu
// button, a clickable row): the style's mark on them differs by a shade at most. The ring is
// drawn over the control rather than taking room of its own, so nothing moves when it comes or
// goes.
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
    void show(bool shown);

    QWidget *m_control;
    QWidget *m_overlay; // over the whole control, passing the mouse through; paints the ring
    qreal m_radius;
};
