#pragma once

#include "Platform/ClockAlarm.h"
#include "Platform/System/Clock.h"

#include <QDateTime>

// Stops the system's one clock at a time that the test moves on, and gives the real clock back
// when it goes. Whatever waits for a time (AppPlatform::ClockAlarm) looks at the clock on the
// next turn of the event loop after each move, as it would within the hour after a clock that
// was set or a machine that slept.
class MovingClock
{
public:
    explicit MovingClock(const QDateTime &now) { moveTo(now); }
    ~MovingClock()
    {
        Platform::Clock::setNow({});
        AppPlatform::ClockAlarm::clockChanged();
    }
    MovingClock(const MovingClock &) = delete;
    MovingClock &operator=(const MovingClock &) = delete;

    void moveTo(const QDateTime &now)
    {
        Platform::Clock::setNow([now] { return now; });
        AppPlatform::ClockAlarm::clockChanged();
    }
};
