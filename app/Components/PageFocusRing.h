#pragma once

#include <QObject>

class QScrollArea;
class RingOverlay;

// A screen's scroll area takes the keyboard (its arrows, Page keys, Home and End scroll it), so
// Tab stops on it: it is ringed while it has the keyboard from Tab or Shift+Tab, plainly, along
// its edge, over the page, so that the page keeps its width. A click on the page (on text, or on
// its background) also gives it the keyboard, without a ring.
//
// The keys brought onto the page from outside it (Shift+Tab from the sidebar lands on the page's
// last control; the program lands them on a screen's main control) scroll the page to show the
// control, as Tab from control to control on the page does (IntoView).
class PageFocusRing : public QObject
{
    Q_OBJECT

public:
    // Rings `area`, which owns the ring from then on.
    explicit PageFocusRing(QScrollArea *area);

    bool isShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_area;
    RingOverlay *m_ring;
    bool m_shownBeforeLeaving = false; // the ring the window takes back when it is active again
};
