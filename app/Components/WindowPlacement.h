#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window goes on the screen and how large it may be there: the windows size themselves
// by it and the application places them by it, so it stands below both.
class WindowPlacement
{
public:
    // Where a window of the given size goes: a step down and to the right of the reference, or
    // centred over it; either way pulled back onto the available area as far as it fits.
    static QPoint cascadedPosition(const QRect &reference, const QSize &size, const QRect &available);
    static QPoint centredPosition(const QRect &reference, const QSize &size, const QRect &available);
    static constexpr int kCascadeOffset = 28;

    // The room the window system's frame may take around a window's content: a title bar above
    // and thin borders. It is not known before the window is shown, so the largest usual one is
    // kept free.
    static constexpr QSize kFrameRoom{16, 48};
    // A window size cut down, where it must be, to what the available area holds with the frame
    // around it; an area of unknown size cuts nothing.
    static QSize fittedSize(const QSize &wanted, const QRect &available);
};
