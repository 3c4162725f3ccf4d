#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <optional>

// The text forms of the values a JSON file holds that JSON has no type for (see JsonCoding.h).
namespace Platform::Json {

QString dateText(const QDateTime &date);
// `date` as dateText() keeps it: cut to the whole second it lies in.
QDateTime storedDate(const QDateTime &date);
std::optional<QDateTime> parseDate(const QString &text);

QString uuidText(const QUuid &id);
std::optional<QUuid> parseUuid(const QString &text);

QString urlText(const QUrl &url);
std::optional<QUrl> parseUrl(const QString &text);

// The case of an enumeration whose raw value is `text` (exact, case-sensitive), if any.
template <typename Enum>
std::optional<Enum> caseFromRawValue(const QList<Enum> &cases, QString (*rawValue)(Enum), QStringView text)
{
    for (const Enum c : cases) {
        if (text == rawValue(c))
            return c;
    }
    return std::nullopt;
}

}
