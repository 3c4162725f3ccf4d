/*
 * Formats dates and times in the local time zone by choosing a Qt date-time pattern per style. For
 * the C locale and American English the patterns are fixed and the month and day names come from
 * en_US. Other locales derive their patterns from Qt's short and long formats. format builds the
 * date part and the time part separately, then joins them, and the named helpers call format with
 * fixed styles.
 */
#include "Platform/Text/DateText.h"

#include <QRegularExpression>

namespace Platform::DateText {

namespace {

// The C locale is treated as American, so a program with no locale set still gets the American
// texts.
bool usesAmericanStyle(const QLocale &locale)
{
    return locale.language() == QLocale::C
           || (locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates);
}

QString americanDatePattern(Style style)
{
    switch (style) {
    case Style::none:
        return QString();
    case Style::short_:
        return QStringLiteral("M/d/yy");
    case Style::medium:
        return QStringLiteral("MMM d, yyyy");
    case Style::long_:
        return QStringLiteral("MMMM d, yyyy");
    case Style::full:
        return QStringLiteral("dddd, MMMM d, yyyy");
    }
    return QString();
}

QString americanTimePattern(Style style)
{
    switch (style) {
    case Style::none:
        return QString();
    case Style::short_:
        return QStringLiteral("h:mm AP");
    case Style::medium:
        return QStringLiteral("h:mm:ss AP");
    case Style::long_:
        // Long and full time both add the time zone ("t"); there is no fuller American time text.
        return QStringLiteral("h:mm:ss AP t");
    case Style::full:
        return QStringLiteral("h:mm:ss AP t");
    }
    return QString();
}

// Drops the weekday name with its separator when it leads or ends the pattern, then any other
// "dddd". For example, "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy". Shorter day names such as
// "ddd" are kept.
QString withoutWeekday(QString pattern)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*dddd[,.]?\\s*"));
    static const QRegularExpression trailing(QStringLiteral("[,.]?\\s*dddd\\s*$"));
    pattern.remove(leading);
    pattern.remove(trailing);
    pattern.remove(QStringLiteral("dddd"));
    return pattern.trimmed();
}

QString localDatePattern(const QLocale &locale, Style style)
{
    switch (style) {
    case Style::none:
        return QString();
    case Style::short_:
        return locale.dateFormat(QLocale::ShortFormat);
    case Style::medium: {
        // Medium is the long date without its weekday and with the full month name shortened:
        // "MMMM d, yyyy" becomes "MMM d, yyyy".
        QString pattern = withoutWeekday(locale.dateFormat(QLocale::LongFormat));
        if (pattern.contains(QStringLiteral("MMMM")))
            pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        return pattern;
    }
    case Style::long_:
        return withoutWeekday(locale.dateFormat(QLocale::LongFormat));
    case Style::full:
        return locale.dateFormat(QLocale::LongFormat);
    }
    return QString();
}

QString localTimePattern(const QLocale &locale, Style style)
{
    switch (style) {
    case Style::none:
        return QString();
    case Style::short_:
        return locale.timeFormat(QLocale::ShortFormat);
    case Style::medium: {
        // Medium time is the short time with seconds added after the minutes when it has none:
        // "HH:mm" becomes "HH:mm:ss".
        QString pattern = locale.timeFormat(QLocale::ShortFormat);
        if (!pattern.contains(QStringLiteral("ss")))
            pattern.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
        return pattern;
    }
    case Style::long_:
    case Style::full:
        return locale.timeFormat(QLocale::LongFormat);
    }
    return QString();
}

} // namespace

QString format(const QDateTime &date, Style dateStyle, Style timeStyle, const QLocale &locale)
{
    // An invalid date gives an empty text rather than a formatted placeholder.
    if (!date.isValid())
        return QString();
    // Converted before formatting so every pattern, including the zone "t", reads in local time.
    const QDateTime local = date.toLocalTime();
    const bool american = usesAmericanStyle(locale);
    // The C locale has English names but no territory; the American texts come from en_US.
    const QLocale textLocale = american ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
    // A style of none leaves its part empty; the text locale supplies month and day names while
    // the pattern comes from the style.
    const QString datePart = dateStyle == Style::none
                                 ? QString()
                                 : textLocale.toString(local, american ? americanDatePattern(dateStyle)
                                                                       : localDatePattern(locale, dateStyle));
    const QString timePart = timeStyle == Style::none
                                 ? QString()
                                 : textLocale.toString(local, american ? americanTimePattern(timeStyle)
                                                                       : localTimePattern(locale, timeStyle));
    // With both styles none, both parts are empty and the result is empty.
    if (datePart.isEmpty())
        return timePart;
    if (timePart.isEmpty())
        return datePart;
    // American short dates join with a comma ("12/14/26, 4:53 PM"); the other styles join with "
    // at " ("Dec 14, 2026 at 4:53 PM").
    if (american)
        return datePart + (dateStyle == Style::short_ ? QStringLiteral(", ") : QStringLiteral(" at ")) + timePart;
    return datePart + QStringLiteral(", ") + timePart;
}

QString mediumDate(const QDateTime &date, const QLocale &locale)
{
    return format(date, Style::medium, Style::none, locale);
}
QString longDate(const QDateTime &date, const QLocale &locale)
{
    return format(date, Style::long_, Style::none, locale);
}
QString shortTime(const QDateTime &date, const QLocale &locale)
{
    return format(date, Style::none, Style::short_, locale);
}
QString mediumTime(const QDateTime &date, const QLocale &locale)
{
    return format(date, Style::none, Style::medium, locale);
}
QString mediumDateShortTime(const QDateTime &date, const QLocale &locale)
{
    return format(date, Style::medium, Style::short_, locale);
}
QString longDateShortTime(const QDateTime &date, const QLocale &locale)
{
    return format(date, Style::long_, Style::short_, locale);
}

QString iso8601(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // Fractions are cut, not rounded, so a date never moves past the second it lies in.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

}
