#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The Mac's health in points and a letter grade, with the figures it was worked out from.
// An immutable value; the derived values are computed on every call.
class HealthScore
{
public:
    enum class Grade { a, b, c, d, f }; // there is no grade E

    static QString rawValue(Grade grade);
    // Exact, case-sensitive: "A" gives a; "a" and "E" give nothing.
    static std::optional<Grade> gradeFromRawValue(QStringView text);
    static QList<Grade> allCases();
    static QString headline(Grade grade);

    // A score of nothing (grade F, all figures 0), for holders that need an empty value.
    HealthScore() = default;
    HealthScore(Grade grade, qint64 points, const QString &detail, qint64 diskUsedBytes, qint64 diskTotalBytes,
                qint64 junkEstimateBytes, qint64 backupPoints, qint64 diskPoints, qint64 junkPoints);

    Grade grade() const { return m_grade; }
    qint64 points() const { return m_points; }
    QString detail() const { return m_detail; }
    qint64 diskUsedBytes() const { return m_diskUsedBytes; }
    qint64 diskTotalBytes() const { return m_diskTotalBytes; }
    qint64 junkEstimateBytes() const { return m_junkEstimateBytes; }
    qint64 backupPoints() const { return m_backupPoints; }
    qint64 diskPoints() const { return m_diskPoints; }
    qint64 junkPoints() const { return m_junkPoints; }

    // Total minus used, not clamped: negative when more is used than the volume holds.
    qint64 diskFreeBytes() const;
    // Used over total, not clamped; 0 when the total is 0 or less.
    double diskUsedFraction() const;
    QString diskUsedFormatted() const;
    QString diskTotalFormatted() const;
    QString diskFreeFormatted() const;
    QString junkFormatted() const;

    bool operator==(const HealthScore &other) const = default;

private:
    Grade m_grade = Grade::f;
    qint64 m_points = 0;
    QString m_detail;
    qint64 m_diskUsedBytes = 0;
    qint64 m_diskTotalBytes = 0;
    qint64 m_junkEstimateBytes = 0;
    qint64 m_backupPoints = 0;
    qint64 m_diskPoints = 0;
    qint64 m_junkPoints = 0;
};

size_t qHash(HealthScore::Grade grade, size_t seed = 0) noexcept;
