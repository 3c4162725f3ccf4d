#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// One line of the activity log: something the system did for the user.
struct ActivityEntry
{
    enum class Kind { backup, clean, organise, appRemove, scan };

    static QList<Kind> allCases();
    static QString rawValue(Kind kind);                            // "Backup", "Junk Clean", …
    static std::optional<Kind> kindFromRawValue(QStringView text); // exact, case-sensitive
    static QString icon(Kind kind);                                // system symbol name
    static QString color(Kind kind);                               // colour name

    QUuid id;
    QDateTime timestamp;
    Kind kind = Kind::backup;
    QString title;
    QString detail;
    qint64 bytesAffected = 0;
    qint64 itemCount = 0;

    ActivityEntry() = default;
    ActivityEntry(const QUuid &id, const QDateTime &timestamp, Kind kind, const QString &title, const QString &detail,
                  qint64 bytesAffected, qint64 itemCount);

    // Empty when no bytes were concerned (0 or less).
    QString formattedBytes() const;
    // The entry's age in words: "Just now", "5m ago", "3h ago", "Yesterday", "4 days ago", then
    // the medium date. The overload with a clock is for callers (and tests) that fix "now".
    QString relativeTime() const;
    QString relativeTime(const QDateTime &now) const;

    QJsonObject toJson() const;
    static std::optional<ActivityEntry> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                 const QString &path = QString());
};

Q_DECLARE_METATYPE(ActivityEntry)
