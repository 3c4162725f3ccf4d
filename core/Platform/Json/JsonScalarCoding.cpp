/*
 * Turns dates, UUIDs and URLs into the text a JSON file stores and back again. Each parser returns
 * nothing for text that does not keep the strict form, instead of guessing at it.
 */
#include "Platform/Json/JsonScalarCoding.h"

#include "Platform/Text/DateText.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace Platform::Json {

QString dateText(const QDateTime &date)
{
    return DateText::iso8601(date);
}

QDateTime storedDate(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    const qint64 ms = date.toMSecsSinceEpoch();
    // Before 1970 the remainder is negative: the second it lies in begins earlier still.
    const qint64 fraction = ((ms % 1000) + 1000) % 1000;
    return date.addMSecs(-fraction);
}

std::optional<QDateTime> parseDate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // Group 7 holds "Z"; when it is empty, groups 8 to 10 hold the offset's sign, hours and
    // minutes, so "-05:30" gives -19800 seconds.
    if (m.captured(7).isEmpty()) {
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).toInt();
        // The pattern only limits each field to two digits, so "+24:00" is refused here.
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (m.captured(8) == u'-')
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime local(day, time, QTimeZone(offsetSeconds));
    if (!local.isValid())
        return std::nullopt;
    // "2020-01-01T05:30:00+05:30" comes back as midnight UTC.
    return local.toUTC();
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // Only the bare 36-character form gets through, without braces.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QString urlText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> parseUrl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // StrictMode fails on invalid characters instead of repairing them.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

}
