/*
 * Holds a replaceable clock function and time zone in function-local statics; now() and timeZone()
 * fall back to the system's when none is set, and calendarDaysBetween reads the zone through
 * timeZone().
 */
#include "Platform/System/Clock.h"

namespace Platform::Clock {

namespace {
std::function<QDateTime()> &customNow()
{
    static std::function<QDateTime()> now;
    return now;
}

QTimeZone &customZone()
{
    static QTimeZone zone;
    return zone;
}
}

QDateTime now()
{
    return customNow() ? customNow()() : QDateTime::currentDateTimeUtc();
}

void setNow(std::function<QDateTime()> now)
{
    customNow() = std::move(now);
}

QTimeZone timeZone()
{
    return customZone().isValid() ? customZone() : QTimeZone::systemTimeZone();
}

void setTimeZone(const QTimeZone &zone)
{
    customZone() = zone;
}

qint64 calendarDaysBetween(const QDateTime &earlier, const QDateTime &later)
{
    const QTimeZone zone = timeZone();
    // Converting both times to the zone before taking dates counts dates, not 24-hour spans: 23:30
    // and 00:10 the next day give 1.
    return earlier.toTimeZone(zone).date().daysTo(later.toTimeZone(zone).date());
}

}
