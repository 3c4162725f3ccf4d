/*
 * Implements the scan-result values: the text and number forms of the category and severity enums,
 * the two ways to build a button action, and the size texts. A finding gets its id once, in its
 * full constructor. The default constructor leaves the id null, and copies keep the id they were
 * copied from.
 */
#include "Models/ScanResult.h"

#include "Platform/Json/JsonCoding.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <QHashFunctions>

QString ScanFinding::rawValue(Category category)
{
    // There is no default case, so an added enumerator without a text draws a compiler warning.
    // The empty return after the switch covers a value outside the enum.
    switch (category) {
    case Category::junk:
        return QStringLiteral("Junk");
    case Category::apps:
        return QStringLiteral("Apps");
    case Category::storage:
        return QStringLiteral("Storage");
    case Category::backup:
        return QStringLiteral("Backup");
    }
    return {};
}

std::optional<ScanFinding::Category> ScanFinding::categoryFromRawValue(QStringView text)
{
    // The text is looked up among the raw values of allCategories(), so a category left out of
    // that list can never be read back.
    return Platform::Json::caseFromRawValue(allCategories(), rawValue, text);
}

QList<ScanFinding::Category> ScanFinding::allCategories()
{
    return {Category::junk, Category::apps, Category::storage, Category::backup};
}

int ScanFinding::rawValue(Severity severity)
{
    return int(severity);
}

std::optional<ScanFinding::Severity> ScanFinding::severityFromRawValue(int value)
{
    // Checked before the cast, because casting an out-of-range int would make a Severity that no
    // case handles. For example, 3 or -1 give none.
    if (value < 0 || value > 2)
        return std::nullopt;
    return Severity(value);
}

ScanFinding::Action ScanFinding::Action::navigateTo(const QString &screen)
{
    // Only the field its kind uses is set, so the other stays empty. Two actions of the same kind
    // and target therefore compare equal.
    Action a;
    a.m_kind = Kind::navigateTo;
    a.m_screen = screen;
    return a;
}

ScanFinding::Action ScanFinding::Action::openURL(const QUrl &url)
{
    Action a;
    a.m_kind = Kind::openURL;
    a.m_url = url;
    return a;
}

ScanFinding::ScanFinding(Category category, const QString &title, const QString &detail, qint64 sizeBytes,
                         const Action &action, Severity severity)
    : m_id(QUuid::createUuid())
    , m_category(category)
    , m_title(title)
    , m_detail(detail)
    , m_sizeBytes(sizeBytes)
    , m_action(action)
    , m_severity(severity)
{
}

QString ScanFinding::formattedSize() const
{
    // A finding with no size, or a negative one, shows no size text at all.
    if (m_sizeBytes <= 0)
        return {};
    return Platform::formatByteCount(m_sizeBytes);
}

size_t qHash(ScanFinding::Category category, size_t seed) noexcept
{
    // Hashes the underlying int, which lets Category serve as a key in Qt's hashed containers.
    return ::qHash(int(category), seed);
}

FullScanReport::FullScanReport(const QDateTime &scannedAt, const QList<ScanFinding> &findings,
                               qint64 totalReclaimableBytes, const std::optional<HealthScore> &healthScore)
    : m_scannedAt(scannedAt)
    , m_findings(findings)
    , m_totalReclaimableBytes(totalReclaimableBytes)
    , m_healthScore(healthScore)
{
}

QString FullScanReport::formattedReclaimable() const
{
    // Unlike formattedSize, 0 or less is still passed to the formatter.
    return Platform::formatByteCount(m_totalReclaimableBytes);
}
