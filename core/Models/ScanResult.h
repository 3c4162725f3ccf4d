#pragma once

#include "Models/HealthScore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

#include <optional>

// One thing the full scan found, with what its button does. Every finding built gets a new id,
// so two findings of the same values are still two findings.
class ScanFinding
{
public:
    enum class Category { junk, apps, storage, backup };
    static QString rawValue(Category category);
    static std::optional<Category> categoryFromRawValue(QStringView text);
    static QList<Category> allCategories();

    // Ordered: low < medium < high.
    enum class Severity { low = 0, medium = 1, high = 2 };
    static int rawValue(Severity severity);
    // Only 0, 1 and 2 make a severity.
    static std::optional<Severity> severityFromRawValue(int value);

    // Either opens a screen of the windowed application, named by its title, or a URL.
    class Action
    {
    public:
        enum class Kind { navigateTo, openURL };
        static Action navigateTo(const QString &screen);
        static Action openURL(const QUrl &url);

        Kind kind() const { return m_kind; }
        QString screen() const { return m_screen; } // empty unless navigateTo
        QUrl url() const { return m_url; }          // empty unless openURL

        bool operator==(const Action &other) const = default;

    private:
        Kind m_kind = Kind::navigateTo;
        QString m_screen;
        QUrl m_url;
    };

    ScanFinding() = default;
    ScanFinding(Category category, const QString &title, const QString &detail, qint64 sizeBytes, const Action &action,
                Severity severity);

    QUuid id() const { return m_id; }
    Category category() const { return m_category; }
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    qint64 sizeBytes() const { return m_sizeBytes; }
    Action action() const { return m_action; }
    Severity severity() const { return m_severity; }

    // Empty for a size of 0 or less.
    QString formattedSize() const;

private:
    QUuid m_id;
    Category m_category = Category::junk;
    QString m_title;
    QString m_detail;
    qint64 m_sizeBytes = 0;
    Action m_action;
    Severity m_severity = Severity::low;
};

size_t qHash(ScanFinding::Category category, size_t seed = 0) noexcept;

// The outcome of one full scan.
class FullScanReport
{
public:
    FullScanReport() = default;
    FullScanReport(const QDateTime &scannedAt, const QList<ScanFinding> &findings, qint64 totalReclaimableBytes,
                   const std::optional<HealthScore> &healthScore);

    QDateTime scannedAt() const { return m_scannedAt; }
    QList<ScanFinding> findings() const { return m_findings; }
    qint64 totalReclaimableBytes() const { return m_totalReclaimableBytes; }
    std::optional<HealthScore> healthScore() const { return m_healthScore; }

    // Also for 0: the formatter's text for nothing.
    QString formattedReclaimable() const;

private:
    QDateTime m_scannedAt;
    QList<ScanFinding> m_findings;
    qint64 m_totalReclaimableBytes = 0;
    std::optional<HealthScore> m_healthScore;
};
