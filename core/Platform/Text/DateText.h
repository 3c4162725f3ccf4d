#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the user reads them. American English (and the neutral "C" locale) gets the exact
// texts people know from the platform's formatter: "Dec 14, 2026", "4:53 PM",
// "December 14, 2026", "4:53:05 PM", "Dec 14, 2026 at 4:53 PM". Every other locale gets the
// nearest styles Qt knows for it. Dates show in the local time zone.
namespace Platform::DateText {

enum class Style { none, short_, medium, long_, full };

QString format(const QDateTime &date, Style dateStyle, Style timeStyle, const QLocale &locale = QLocale());

QString mediumDate(const QDateTime &date, const QLocale &locale = QLocale());
QString longDate(const QDateTime &date, const QLocale &locale = QLocale());
QString shortTime(const QDateTime &date, const QLocale &locale = QLocale());
QString mediumTime(const QDateTime &date, const QLocale &locale = QLocale());
QString mediumDateShortTime(const QDateTime &date, const QLocale &locale = QLocale());
QString longDateShortTime(const QDateTime &date, const QLocale &locale = QLocale());

// ISO 8601 internet date-time in UTC, whole seconds, "Z" — the form of the JSON files.
QString iso8601(const QDateTime &date);

}
