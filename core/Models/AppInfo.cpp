/*
 * Sorts an installed app into a usage category and writes one sentence about it. The constructor
 * computes both from the install date, the last-use date and the use count, and keeps them, so
 * they do not change as time passes. The file also gives the stored text and sort priority of each
 * category, "last used" and "installed" dates in words, hashing for apps and categories, and the
 * texts, symbols and sizes of an app's leftover kinds.
 */
#include "Models/AppInfo.h"

#include "Platform/Json/JsonCoding.h"
#include "Platform/System/Clock.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/DateText.h"

#include <QHashFunctions>

#include <cmath>

namespace {

// Joins two clauses of a description, with a space on each side of the dash.
const QString kEmDash = QStringLiteral(" \u2014 ");

// Halves away from zero, written without grouping; going through text keeps huge rates from
// overflowing an integer conversion.
QString rounded(double value)
{
    // For example, 2.5 gives "3" and 4.49 gives "4".
    return QString::number(std::round(value), 'f', 0);
}

QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

QString AppInfo::rawValue(UsageCategory category)
{
    switch (category) {
    case UsageCategory::dailyDriver:
        return QStringLiteral("Active");
    case UsageCategory::seasonal:
        return QStringLiteral("Was Important");
    case UsageCategory::occasional:
        return QStringLiteral("Occasional");
    case UsageCategory::forgotten:
        return QStringLiteral("Rarely Used");
    case UsageCategory::new_:
        return QStringLiteral("New");
    case UsageCategory::unknown:
        return QStringLiteral("Unknown");
    }
    return QString();
}

std::optional<AppInfo::UsageCategory> AppInfo::usageCategoryFromRawValue(QStringView text)
{
    return Platform::Json::caseFromRawValue(allCases(), rawValue, text);
}

QList<AppInfo::UsageCategory> AppInfo::allCases()
{
    return {UsageCategory::dailyDriver, UsageCategory::seasonal, UsageCategory::occasional,
            UsageCategory::forgotten,   UsageCategory::new_,     UsageCategory::unknown};
}

// Higher sorts first: an active app is 5, new 4, unknown 3, seasonal 2, occasional 1 and forgotten
// 0. The fallback matches unknown.
int AppInfo::sortPriority(UsageCategory category)
{
    switch (category) {
    case UsageCategory::dailyDriver:
        return 5;
    case UsageCategory::seasonal:
        return 2;
    case UsageCategory::occasional:
        return 1;
    case UsageCategory::forgotten:
        return 0;
    case UsageCategory::new_:
        return 4;
    case UsageCategory::unknown:
        return 3;
    }
    return 3;
}

// Takes now from the clock; the next constructor takes it from the caller, so that tests can fix
// the analysis date.
AppInfo::AppInfo(const QUuid &id, const QString &name, const QString &bundleID, const QUrl &url, const QString &version,
                 const std::optional<QDateTime> &lastUsedDate, qint64 useCount,
                 const std::optional<QDateTime> &dateAdded)
    : AppInfo(id, name, bundleID, url, version, lastUsedDate, useCount, dateAdded, Platform::Clock::now())
{
}

AppInfo::AppInfo(const QUuid &id, const QString &name, const QString &bundleID, const QUrl &url, const QString &version,
                 const std::optional<QDateTime> &lastUsedDate, qint64 useCount,
                 const std::optional<QDateTime> &dateAdded, const QDateTime &now)
    : m_id(id)
    , m_name(name)
    , m_bundleID(bundleID)
    , m_url(url)
    , m_version(version)
    , m_lastUsedDate(lastUsedDate)
    , m_useCount(useCount)
    , m_dateAdded(dateAdded)
{
    Analysis analysis = analyze(lastUsedDate, useCount, dateAdded, now);
    m_usageCategory = analysis.category;
    m_usageDescription = std::move(analysis.description);
}

// For example, 36 hours before now gives 1, and 36 hours after now gives -1.
qint64 AppInfo::wholeDaysSince(const QDateTime &date, const QDateTime &now)
{
    // Integer division cuts toward zero, as the elapsed-days rule wants for both signs.
    return date.msecsTo(now) / 86'400'000;
}

AppInfo::Analysis AppInfo::analyze(const std::optional<QDateTime> &lastUsedDate, qint64 useCount,
                                   const std::optional<QDateTime> &dateAdded, const QDateTime &now)
{
    // With no install date, 9999 keeps the app from counting as new and spreads its uses over 333
    // months when the monthly rate is worked out.
    const qint64 installAge = dateAdded ? wholeDaysSince(*dateAdded, now) : 9999;
    const bool hasLastUse = lastUsedDate.has_value();
    const qint64 idle = hasLastUse ? wholeDaysSince(*lastUsedDate, now) : 0;
    const qint64 uses = useCount;
    const QString n = QString::number(uses);

    // The order of the checks decides the category. A recent install is new whatever its use:
    // installed 1 day ago gives "Installed 1 day ago — too early to judge."
    if (installAge <= 29) {
        return {UsageCategory::new_, QStringLiteral("Installed ") + QString::number(installAge) + QStringLiteral(" day")
                                         + plural(installAge) + QStringLiteral(" ago") + kEmDash
                                         + QStringLiteral("too early to judge.")};
    }
    // Only reached once the app is 30 days old or more. A use count of zero is forgotten even if a
    // last-use date exists.
    if (uses == 0)
        return {UsageCategory::forgotten, QStringLiteral("Never opened.")};
    // One or two uses count as forgotten however recent the last one was: "Opened only twice, last
    // 3 days ago."
    if (uses <= 2) {
        const QString lastUse = hasLastUse ? QString::number(idle) + QStringLiteral(" day") + plural(idle)
                                                 + QStringLiteral(" ago")
                                           : QStringLiteral("a while ago");
        return {UsageCategory::forgotten, QStringLiteral("Opened only ")
                                              + (uses == 1 ? QStringLiteral("once") : QStringLiteral("twice"))
                                              + QStringLiteral(", last ") + lastUse + QStringLiteral(".")};
    }
    if (!hasLastUse) {
        return {UsageCategory::unknown, QStringLiteral("Opened ") + n + QStringLiteral(" times") + kEmDash
                                            + QStringLiteral("usage timing unknown.")};
    }
    // Three or more uses with the last within 13 days makes the app active, whatever the rate.
    if (idle <= 13) {
        const QString when = idle == 0 ? QStringLiteral("today")
                                       : QString::number(idle) + QStringLiteral(" day") + plural(idle)
                                             + QStringLiteral(" ago");
        return {UsageCategory::dailyDriver, QStringLiteral("Used ") + n + QStringLiteral(" times") + kEmDash
                                                + QStringLiteral("last opened ") + when + QStringLiteral(".")};
    }

    // Months are at least 1, so the rate never divides by less than one month. Install age 300
    // with 50 uses gives 10 months and 5 per month.
    const double installedMonths = std::max(double(installAge) / 30.0, 1.0);
    const double monthlyRate = double(uses) / installedMonths;
    const QString dormantMonths = QString::number(idle / 30);
    // With that rate and 70 idle days: "Used heavily before (50 times, ~5/mo). Dormant for 2
    // months." Months dormant are idle days divided by 30, truncated.
    if (idle >= 61 && monthlyRate >= 4.0) {
        return {UsageCategory::seasonal, QStringLiteral("Used heavily before (") + n + QStringLiteral(" times, ~")
                                             + rounded(monthlyRate) + QStringLiteral("/mo). Dormant for ")
                                             + dormantMonths + QStringLiteral(" months.")};
    }
    // Install age 600 with 40 uses gives 20 months at 2 per month. With 100 idle days: "Used
    // regularly (40 times total). Dormant for 3 months."
    if (idle >= 91 && monthlyRate >= 1.5) {
        return {UsageCategory::seasonal, QStringLiteral("Used regularly (") + n
                                             + QStringLiteral(" times total). Dormant for ") + dormantMonths
                                             + QStringLiteral(" months.")};
    }
    // Covers 14 to 90 idle days when neither seasonal rule matched. From 31 days on, the wording
    // adds "total".
    if (idle <= 90) {
        return {UsageCategory::occasional,
                QStringLiteral("Opened ") + n
                    + (idle <= 30 ? QStringLiteral(" times. Last used ") : QStringLiteral(" times total. Last used "))
                    + QString::number(idle) + QStringLiteral(" days ago.")};
    }
    // More than 90 idle days at a low rate. Install age 900 with 10 uses and 200 idle days gives
    // "Opened 10 times in 30 months. Last used 6 months ago."
    return {UsageCategory::forgotten, QStringLiteral("Opened ") + n + QStringLiteral(" times in ")
                                          + rounded(installedMonths) + QStringLiteral(" months. Last used ")
                                          + dormantMonths + QStringLiteral(" months ago.")};
}

QString AppInfo::lastUsedFormatted() const
{
    return lastUsedFormatted(Platform::Clock::now());
}

// Whole days decide the wording. 45 days gives "1 month ago", 60 gives "2 months ago", and 400
// gives "1 year ago". The plural starts exactly where the truncated count reaches 2.
QString AppInfo::lastUsedFormatted(const QDateTime &now) const
{
    if (!m_lastUsedDate)
        return QStringLiteral("Never");
    const qint64 d = wholeDaysSince(*m_lastUsedDate, now);
    if (d == 0)
        return QStringLiteral("Today");
    if (d == 1)
        return QStringLiteral("Yesterday");
    if (d < 30)
        return QString::number(d) + QStringLiteral(" days ago");
    if (d < 365) {
        return QString::number(d / 30) + QStringLiteral(" month") + (d < 60 ? QString() : QStringLiteral("s"))
               + QStringLiteral(" ago");
    }
    return QString::number(d / 365) + QStringLiteral(" year") + (d < 730 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" ago");
}

QString AppInfo::installedFormatted() const
{
    // With no install date there is no date to format, so the word "Unknown" stands in its place.
    if (!m_dateAdded)
        return QStringLiteral("Unknown");
    return Platform::DateText::mediumDate(*m_dateAdded);
}

// Hashes the id alone, so two apps with the same id land in the same bucket whatever their other
// fields hold.
size_t qHash(const AppInfo &app, size_t seed) noexcept
{
    return qHash(app.id(), seed);
}

// Hashes the category's stored text, so the hash follows rawValue rather than the enum's
// numbering.
size_t qHash(AppInfo::UsageCategory category, size_t seed) noexcept
{
    return qHash(AppInfo::rawValue(category), seed);
}

QString AppLeftover::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::preferences:
        return QStringLiteral("Preferences");
    case Kind::cache:
        return QStringLiteral("Cache");
    case Kind::support:
        return QStringLiteral("App Support");
    case Kind::container:
        return QStringLiteral("Container");
    case Kind::savedState:
        return QStringLiteral("Saved State");
    case Kind::launchAgent:
        return QStringLiteral("Launch Agent");
    case Kind::other:
        return QStringLiteral("Other");
    }
    return QString();
}

std::optional<AppLeftover::Kind> AppLeftover::kindFromRawValue(QStringView text)
{
    return Platform::Json::caseFromRawValue(allCases(), rawValue, text);
}

QList<AppLeftover::Kind> AppLeftover::allCases()
{
    return {Kind::preferences, Kind::cache,       Kind::support, Kind::container,
            Kind::savedState,  Kind::launchAgent, Kind::other};
}

QString AppLeftover::icon(Kind kind)
{
    switch (kind) {
    case Kind::preferences:
        return QStringLiteral("slider.horizontal.3");
    case Kind::cache:
        return QStringLiteral("arrow.clockwise.circle");
    case Kind::support:
        return QStringLiteral("folder.fill");
    case Kind::container:
        return QStringLiteral("shippingbox.fill");
    case Kind::savedState:
        return QStringLiteral("clock.fill");
    case Kind::launchAgent:
        return QStringLiteral("gearshape.2.fill");
    case Kind::other:
        return QStringLiteral("doc.fill");
    }
    return QString();
}

// Formats sizeBytes without the zero check that ActivityEntry::formattedBytes makes.
QString AppLeftover::formattedSize() const
{
    return Platform::formatByteCount(sizeBytes);
}

// As with usage categories, the hash goes through the kind's stored text.
size_t qHash(AppLeftover::Kind kind, size_t seed) noexcept
{
    return qHash(AppLeftover::rawValue(kind), seed);
}
