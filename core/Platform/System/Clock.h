#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <functional>

// The one clock and calendar of both programs. Whatever says "today", "yesterday" or "5m ago"
// reads the time and the time zone here, so tests can fix both and check the texts on real
// calendar days (a day across a change to or from summer time is 23 or 25 hours long).
namespace Platform::Clock {

QDateTime now();
// Replaces the clock; an empty function restores the system's.
void setNow(std::function<QDateTime()> now);

// The time zone whose calendar days count; the system's unless a test set another.
QTimeZone timeZone();
// Replaces the time zone; an invalid one restores the system's.
void setTimeZone(const QTimeZone &zone);

// How many calendar days `later` lies after `earlier` in the clock's time zone: 0 on the same
// date, 1 for "yesterday", negative when `later` is the earlier of the two.
qint64 calendarDaysBetween(const QDateTime &earlier, const QDateTime &later);

}
