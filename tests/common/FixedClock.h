#pragma once

#include "Platform/System/Clock.h"

#include <QDateTime>

// Stops the system's one clock at `now` for as long as it lives, and then gives the real one
// back, also when a failed check leaves the test early.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &now)
    {
        Platform::Clock::setNow([now] { return now; });
    }
    ~FixedClock() { Platform::Clock::setNow({}); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};
