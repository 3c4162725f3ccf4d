#pragma once

#include <QWidget>

// The ring that marks where the keyboard is, drawn over a widget along its edge rather than
// taking room of its own, so that nothing moves when it comes or goes. It passes the mouse
// through, follows the widget's size and stays above what the widget adds later.
class RingOverlay : public QWidget
{
    Q_OBJECT

public:
    // Over `target`, which owns it; `radius` rounds its corners as the target's own are (0 for
    // square ones).
    explicit RingOverlay(QWidget *target, qreal radius);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_target;
    qreal m_radius;
    bool m_shown = false;
};
