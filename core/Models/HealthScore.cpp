/*
 * Turns a grade into its letter text and back, and gives each grade a headline for people to read.
 * A HealthScore holds only the figures it was built with; free space, the used fraction and the
 * formatted sizes are worked out from them on every call. qHash lets a Grade serve as the key of a
 * QHash or QSet.
 */
#include "Models/HealthScore.h"

#include "Platform/Json/JsonCoding.h"
#include "Platform/Text/ByteCountFormatter.h"

#include <QHashFunctions>

QString HealthScore::rawValue(Grade grade)
{
    switch (grade) {
    case Grade::a:
        return QStringLiteral("A");
    case Grade::b:
        return QStringLiteral("B");
    case Grade::c:
        return QStringLiteral("C");
    case Grade::d:
        return QStringLiteral("D");
    case Grade::f:
        return QStringLiteral("F");
    }
    return {};
}

std::optional<HealthScore::Grade> HealthScore::gradeFromRawValue(QStringView text)
{
    // Hands allCases and rawValue to the shared case lookup, so these two functions must name the
    // same grades for every grade to read back.
    return Platform::Json::caseFromRawValue(allCases(), rawValue, text);
}

QList<HealthScore::Grade> HealthScore::allCases()
{
    return {Grade::a, Grade::b, Grade::c, Grade::d, Grade::f};
}

QString HealthScore::headline(Grade grade)
{
    switch (grade) {
    case Grade::a:
        return QStringLiteral("Your Mac is in great shape.");
    case Grade::b:
        return QStringLiteral("Your Mac is in good shape.");
    case Grade::c:
        return QStringLiteral("Your Mac could use some attention.");
    case Grade::d:
        return QStringLiteral("Your Mac needs a cleanup.");
    case Grade::f:
        return QStringLiteral("Your Mac needs immediate attention.");
    }
    return {};
}

HealthScore::HealthScore(Grade grade, qint64 points, const QString &detail, qint64 diskUsedBytes, qint64 diskTotalBytes,
                         qint64 junkEstimateBytes, qint64 backupPoints, qint64 diskPoints, qint64 junkPoints)
    : m_grade(grade)
    , m_points(points)
    , m_detail(detail)
    , m_diskUsedBytes(diskUsedBytes)
    , m_diskTotalBytes(diskTotalBytes)
    , m_junkEstimateBytes(junkEstimateBytes)
    , m_backupPoints(backupPoints)
    , m_diskPoints(diskPoints)
    , m_junkPoints(junkPoints)
{
}

qint64 HealthScore::diskFreeBytes() const
{
    // Made from the two stored figures on each call: used 600 and total 500 give -100.
    return m_diskTotalBytes - m_diskUsedBytes;
}

double HealthScore::diskUsedFraction() const
{
    if (m_diskTotalBytes <= 0)
        return 0.0;
    // Used 250 of a total of 1000 gives 0.25; a total of 0 or less returns early, so nothing is
    // ever divided by zero.
    return double(m_diskUsedBytes) / double(m_diskTotalBytes);
}

QString HealthScore::diskUsedFormatted() const
{
    return Platform::formatByteCount(m_diskUsedBytes);
}
QString HealthScore::diskTotalFormatted() const
{
    return Platform::formatByteCount(m_diskTotalBytes);
}
QString HealthScore::diskFreeFormatted() const
{
    // Formats the difference as it is, so a negative free figure is passed on unchanged to the
    // formatter.
    return Platform::formatByteCount(diskFreeBytes());
}
QString HealthScore::junkFormatted() const
{
    return Platform::formatByteCount(m_junkEstimateBytes);
}

size_t qHash(HealthScore::Grade grade, size_t seed) noexcept
{
    // Hashes the enum's underlying integer with the seed, so equal grades always hash alike.
    return ::qHash(int(grade), seed);
}
