#include "Services/BackupReportWriter.h"

#include "Platform/ByteCountFormatter.h"
#include "Platform/DateText.h"
#include "Platform/FileCopy.h"
#include "Platform/JsonCoding.h"
#include "Platform/PathText.h"
#include "Platform/SystemError.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

QStringList BackupReportWriter::fileNames(const QDateTime &startedAt)
{
    const QString base = QStringLiteral("backup-report-") + stamp(startedAt);
    return {base + QStringLiteral(".json"), base + QStringLiteral(".md")};
}

std::optional<BackupReportWriter::Files> BackupReportWriter::write(const BackupReport &report,
                                                                   const QString &reportsDir, QString *error)
{
    const int fd = ::open(QFile::encodeName(reportsDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Cannot write into \"%1\": %2").arg(reportsDir, Platform::errorText(errno));
        return std::nullopt;
    }
    std::optional<Files> files = write(report, fd, reportsDir, error);
    ::close(fd);
    return files;
}

std::optional<BackupReportWriter::Files> BackupReportWriter::write(const BackupReport &report, int reportsDirFd,
                                                                   const QString &reportsDir, QString *error)
{
    const QString folder = Platform::withoutTrailingSlashes(reportsDir);
    const QStringList names = fileNames(report.startedAt);
    const QByteArray contents[2] = {
        Platform::Json::encodePretty(report.toJson(BackupReport::ErrorTexts::leftEmpty), true,
                                     {{QStringLiteral("errors")}, &report.errors}),
        generateMarkdown(report).toUtf8()};
    QString paths[2];
    for (int i = 0; i < 2; ++i) {
        paths[i] = Platform::joinedPath(folder, names.at(i));
        QString reason;
        if (!Platform::writeFileInFolder(reportsDirFd, QFile::encodeName(names.at(i)).constData(), contents[i],
                                         &reason)) {
            if (error)
                *error = QStringLiteral("Cannot write \"%1\": %2").arg(paths[i], reason);
            return std::nullopt;
        }
    }
    return Files{QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])};
}
