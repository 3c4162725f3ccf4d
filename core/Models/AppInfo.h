#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

#include <optional>

// One installed application with its usage facts. The usage category and its description are
// worked out once, when the record is made, and never change afterwards; the two formatted
// texts are recomputed on every read against the clock.
class AppInfo
{
public:
    // Declaration order is the order of allCases(); the raw value is the display text.
    enum class UsageCategory { dailyDriver, seasonal, occasional, forgotten, new_, unknown };

    static QString rawValue(UsageCategory category);
    static std::optional<UsageCategory> usageCategoryFromRawValue(QStringView text);
    static QList<UsageCategory> allCases();
    // Lower sorts first: the rarely used applications lead the list, the active ones end it.
    static int sortPriority(UsageCategory category);

    AppInfo() = default;
    AppInfo(const QUuid &id, const QString &name, const QString &bundleID, const QUrl &url, const QString &version,
            const std::optional<QDateTime> &lastUsedDate, qint64 useCount, const std::optional<QDateTime> &dateAdded);
    // The same, judged against the given moment instead of the clock (tests pin the day
    // boundaries with it).
    AppInfo(const QUuid &id, const QString &name, const QString &bundleID, const QUrl &url, const QString &version,
            const std::optional<QDateTime> &lastUsedDate, qint64 useCount, const std::optional<QDateTime> &dateAdded,
            const QDateTime &now);

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    QString bundleID() const { return m_bundleID; }
    QUrl url() const { return m_url; }
    QString version() const { return m_version; }
    std::optional<QDateTime> lastUsedDate() const { return m_lastUsedDate; }
    qint64 useCount() const { return m_useCount; }
    std::optional<QDateTime> dateAdded() const { return m_dateAdded; }
    UsageCategory usageCategory() const { return m_usageCategory; }
    QString usageDescription() const { return m_usageDescription; }

    // "Today", "Yesterday", "5 days ago", "2 months ago", "1 year ago" or "Never".
    QString lastUsedFormatted() const;
    QString lastUsedFormatted(const QDateTime &now) const;
    // The date added in the user's medium date style, or "Unknown".
    QString installedFormatted() const;

    // Records of the same application from two scans are different values: identity only.
    friend bool operator==(const AppInfo &a, const AppInfo &b) { return a.m_id == b.m_id; }

    // Elapsed 24-hour periods from `date` to `now`, cut toward zero (negative for the future).
    static qint64 wholeDaysSince(const QDateTime &date, const QDateTime &now);

private:
    struct Analysis
    {
        UsageCategory category;
        QString description;
    };
    static Analysis analyze(const std::optional<QDateTime> &lastUsedDate, qint64 useCount,
                            const std::optional<QDateTime> &dateAdded, const QDateTime &now);

    QUuid m_id;
    QString m_name;
    QString m_bundleID;
    QUrl m_url;
    QString m_version;
    std::optional<QDateTime> m_lastUsedDate;
    qint64 m_useCount = 0;
    std::optional<QDateTime> m_dateAdded;
    UsageCategory m_usageCategory = UsageCategory::unknown;
    QString m_usageDescription;
};

size_t qHash(const AppInfo &app, size_t seed = 0) noexcept;
size_t qHash(AppInfo::UsageCategory category, size_t seed = 0) noexcept;

// One file or folder an application left in the Library folders, with its size.
struct AppLeftover
{
    // Declaration order is the order of allCases(); the raw value is the display text.
    enum class Kind { preferences, cache, support, container, savedState, launchAgent, other };

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(QStringView text);
    static QList<Kind> allCases();
    // Name of the system symbol shown beside the kind.
    static QString icon(Kind kind);

    AppLeftover() = default;
    AppLeftover(const QUrl &url, qint64 sizeBytes, Kind kind)
        : id(QUuid::createUuid())
        , url(url)
        , sizeBytes(sizeBytes)
        , kind(kind)
    {
    }

    QString formattedSize() const;

    QUuid id;
    QUrl url;
    qint64 sizeBytes = 0;
    Kind kind = Kind::other;
};

size_t qHash(AppLeftover::Kind kind, size_t seed = 0) noexcept;

// The App Store details of one application.
struct iTunesAppInfo
{
    QString appName;
    QString description;
    QString sellerName;
    QString genre;
    std::optional<double> averageRating;
    std::optional<qint64> ratingCount;
    std::optional<QString> releaseNotes;
};
