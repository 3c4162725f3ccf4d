#pragma once

class QWidget;

// Where the keyboard goes when the program, not the user, opens a screen ("Backup Now" opens
// the preflight check, "Confirm & Start" the progress, "View Full Report" the report): onto the
// new screen's main control, rather than falling to whatever follows the old screen in the
// window. It is ringed only when the keyboard moved it there — the user's last input was a key
// — so that a click shows no ring; the first key pressed then brings the ring back.
namespace KeyboardLanding {

// Follows whether the user's last input was a key or the pointer; idempotent.
void watchInput();
// Whether the user's last input was a key.
bool lastInputWasKey();

// Names `control` a main control of its screen; of several shown at once the lowest `rank`
// wins. A control made later (a result that arrives) takes the keys if they are still waiting
// on its screen.
void markMain(QWidget *control, int rank = 0);
// Puts the keyboard on `screen`'s main control. Without one shown yet, the keys wait for one:
// on the screen itself, without a ring, when `holdOnScreen` (they were on the screen that went,
// and have nowhere else to be), else where they are, as long as they stay there.
void land(QWidget *screen, bool holdOnScreen);

// Keeps the keys on `screen` when the control that has them goes ("Start Full Scan" gives way
// to the scan, a button is disabled while its work runs): rather than falling to whatever
// follows in the window, they land on the screen's main control, waiting on the screen while
// none can take them. A main control offers itself again each time it shows or is enabled.
void keepOnScreen(QWidget *screen);

}
