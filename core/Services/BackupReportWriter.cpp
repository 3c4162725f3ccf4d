#include "Services/BackupReportWriter.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/DateText.h"
#include "Platform/JsonCoding.h"
#include "Platform/PathText.h"

#include <QJsonDocument>

#include <clocale>
#include <cstdio>

namespace {
// C's "%.1f": rounds half to even as printf does (83.25 gives 83.2), always with a point.
QString oneDecimal(double seconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", seconds);
    QString text = QString::fromLatin1(buffer);
    const char *point = std::localeconv()->decimal_point;
    if (point && point[0] != '.' && point[0] != '\0')
        text.replace(QLatin1Char(point[0]), QLatin1Char('.'));
    return text;
}
}

QString BackupReportWriter::stamp(const QDateTime &startedAt)
{
    return startedAt.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString BackupReportWriter::generateMarkdown(const BackupReport &report)
{
    using Platform::DateText::Style;
    QStringList lines;
    lines << QStringLiteral("# Sorvane Backup Report") << QString();
    lines << QStringLiteral("**Date:** ") + Platform::DateText::format(report.startedAt, Style::long_, Style::medium);
    lines << QStringLiteral("**Duration:** ") + oneDecimal(report.durationSeconds()) + QLatin1Char('s');
    lines << QString() << QStringLiteral("## Sources");
    if (report.sourcePaths.isEmpty())
        lines << QString();
    for (const QString &path : report.sourcePaths)
        lines << QStringLiteral("- `") + path + QLatin1Char('`');
    lines << QString() << QStringLiteral("## Destination") << QLatin1Char('`') + report.destinationPath + QLatin1Char('`');
    lines << QString() << QStringLiteral("## Summary") << QString();
    lines << QStringLiteral("| Metric | Value |") << QStringLiteral("|--------|-------|");
    lines << QStringLiteral("| Files Copied | %1 |").arg(report.filesCopied);
    lines << QStringLiteral("| Files Skipped | %1 |").arg(report.filesSkipped);
    lines << QStringLiteral("| Data Copied | ") + Platform::formatByteCount(report.bytesCopied) + QStringLiteral(" |");
    lines << QStringLiteral("| Errors | %1 |").arg(report.errors.size());
    lines << QString() << QStringLiteral("## Recovery Manifest") << QLatin1Char('`') + report.manifestPath + QLatin1Char('`');
    lines << QString() << QStringLiteral("## Skipped / Errors");
    if (report.errors.isEmpty())
        lines << QStringLiteral("- _None_");
    for (qsizetype i = 0; i < report.errors.size() && i < 20; ++i)
        lines << QStringLiteral("- ") + report.errors.at(i);
    return lines.join(QLatin1Char('\n'));
}

std::optional<BackupReportWriter::Files> BackupReportWriter::write(const BackupReport &report,
                                                                   const QString &reportsDir, QString *error)
{
    const QString folder = Platform::withoutTrailingSlashes(reportsDir);
    const QString base = folder + QStringLiteral("/backup-report-") + stamp(report.startedAt);
    const QString jsonPath = base + QStringLiteral(".json");
    const QString mdPath = base + QStringLiteral(".md");

    const QByteArray json = Platform::Json::encodePretty(QJsonDocument(report.toJson()), true);
    if (!Platform::Json::writeFileAtomically(jsonPath, json, error))
        return std::nullopt;
    if (!Platform::Json::writeFileAtomically(mdPath, generateMarkdown(report).toUtf8(), error))
        return std::nullopt;
    return Files{QUrl::fromLocalFile(jsonPath), QUrl::fromLocalFile(mdPath)};
}
