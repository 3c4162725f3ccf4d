/*
 * Gives each activity kind its stored text, symbol name and colour name, words for an entry's age,
 * and coding to and from JSON. kindFromRawValue hands allCases and rawValue to the shared JSON
 * helper, so a new kind needs a case in rawValue and a place in allCases to be read back. fromJson
 * reads every member through one ObjectReader, and finish turns what the reader gathered into the
 * entry or an error.
 */
#include "Models/ActivityEntry.h"

#include "Platform/Json/JsonCoding.h"
#include "Platform/System/Clock.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/DateText.h"

QList<ActivityEntry::Kind> ActivityEntry::allCases()
{
    return {Kind::backup, Kind::clean, Kind::organise, Kind::appRemove, Kind::scan};
}

QString ActivityEntry::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::backup:
        return QStringLiteral("Backup");
    case Kind::clean:
        return QStringLiteral("Junk Clean");
    case Kind::organise:
        return QStringLiteral("Organise");
    case Kind::appRemove:
        return QStringLiteral("App Removed");
    case Kind::scan:
        return QStringLiteral("Full Scan");
    }
    // Reached only for a value outside the enum: the switch returns for each of the five kinds.
    return QString();
}

std::optional<ActivityEntry::Kind> ActivityEntry::kindFromRawValue(QStringView text)
{
    return Platform::Json::caseFromRawValue(allCases(), rawValue, text);
}

QString ActivityEntry::icon(Kind kind)
{
    switch (kind) {
    case Kind::backup:
        return QStringLiteral("arrow.clockwise.circle.fill");
    case Kind::clean:
        return QStringLiteral("trash.fill");
    case Kind::organise:
        return QStringLiteral("folder.badge.gearshape");
    case Kind::appRemove:
        return QStringLiteral("app.badge.minus");
    case Kind::scan:
        return QStringLiteral("magnifyingglass.circle.fill");
    }
    return QString();
}

QString ActivityEntry::color(Kind kind)
{
    switch (kind) {
    case Kind::backup:
        return QStringLiteral("blue");
    case Kind::clean:
        return QStringLiteral("orange");
    case Kind::organise:
        return QStringLiteral("teal");
    case Kind::appRemove:
        return QStringLiteral("purple");
    case Kind::scan:
        return QStringLiteral("green");
    }
    return QString();
}

ActivityEntry::ActivityEntry(const QUuid &id, const QDateTime &timestamp, Kind kind, const QString &title,
                             const QString &detail, qint64 bytesAffected, qint64 itemCount)
    : id(id)
    , timestamp(timestamp)
    , kind(kind)
    , title(title)
    , detail(detail)
    , bytesAffected(bytesAffected)
    , itemCount(itemCount)
{
}

QString ActivityEntry::formattedBytes() const
{
    // A count of zero or below gives an empty string rather than a formatted "0", so callers can
    // leave the size out.
    return bytesAffected <= 0 ? QString() : Platform::formatByteCount(bytesAffected);
}

QString ActivityEntry::relativeTime() const
{
    return relativeTime(Platform::Clock::now());
}

QString ActivityEntry::relativeTime(const QDateTime &now) const
{
    // Seconds as a double. A timestamp after now gives a negative value, which falls under "Just
    // now".
    const double elapsed = double(timestamp.msecsTo(now)) / 1000.0;
    if (elapsed < 60.0)
        return QStringLiteral("Just now");
    // Whole minutes, truncated: 3599 seconds gives "59m ago", and 3600 moves on to hours.
    if (elapsed < 3600.0)
        return QStringLiteral("%1m ago").arg(qint64(elapsed / 60.0));
    // 5400 seconds (90 minutes) gives "1h ago"; 86399 seconds still gives "23h ago".
    if (elapsed < 86400.0)
        return QStringLiteral("%1h ago").arg(qint64(elapsed / 3600.0));
    // Days are truncated, so 36 hours gives 1 and "Yesterday". Seven days or more falls through to
    // the medium date.
    const qint64 days = qint64(elapsed / 86400.0);
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days < 7)
        return QStringLiteral("%1 days ago").arg(days);
    return Platform::DateText::mediumDate(timestamp);
}

QJsonObject ActivityEntry::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), Platform::Json::uuidText(id)},
        {QStringLiteral("timestamp"), Platform::Json::dateText(timestamp)},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("title"), title},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("bytesAffected"), bytesAffected},
        {QStringLiteral("itemCount"), itemCount},
    };
}

std::optional<ActivityEntry> ActivityEntry::fromJson(const QJsonValue &value, QString *error, const QString &path)
{
    Platform::Json::ObjectReader r(value, path);
    ActivityEntry entry;
    entry.id = r.uuid(QStringLiteral("id"));
    entry.timestamp = r.date(QStringLiteral("timestamp"));
    const QString kindText = r.string(QStringLiteral("kind"));
    // The kind is checked only while reading has not failed yet, so a missing or mistyped member
    // reports the reader's own error rather than a second one about an empty kind.
    if (r.ok()) {
        if (const auto kind = kindFromRawValue(kindText))
            entry.kind = *kind;
        else
            r.fail(QStringLiteral("The member \"%1\" holds \"%2\", which is no activity kind.")
                       .arg(r.memberPath(QStringLiteral("kind")), kindText));
    }
    // The remaining members are read even after a failure; finish alone decides what is handed
    // back.
    entry.title = r.string(QStringLiteral("title"));
    entry.detail = r.string(QStringLiteral("detail"));
    entry.bytesAffected = r.integer(QStringLiteral("bytesAffected"));
    entry.itemCount = r.integer(QStringLiteral("itemCount"));
    return r.finish(std::move(entry), error);
}
