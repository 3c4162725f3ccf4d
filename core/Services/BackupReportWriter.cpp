/*
 * Writes a finished run's report into its reports folder as a JSON file and a Markdown summary.
 * Both share one name stem built from the run's UTC start time and a number.
 * writeJsonUnderFreeName picks the first number whose two names are both free and creates the JSON
 * file under it; the Markdown file then takes the paired name. write() stops at the first failure
 * and hands back its words. writeTellingFailures records each failure in its own copy of the
 * report, and after a Markdown failure writes its JSON file again so that the file tells of it.
 * BackupPlace finds a recorded report again through fileNames.
 */
#include "Services/BackupReportWriter.h"

#include "Models/BackupOutcome.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/WholeFileWrite.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Text/ByteCountFormatter.h"
#include "Platform/Text/DateText.h"
#include "Platform/Text/PathText.h"
#include "Platform/Text/SystemError.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    // printf follows the C locale's decimal point, so under a locale that uses a comma "83,2"
    // comes out; the comma is swapped back so the report always reads "83.2".
    const char *point = std::localeconv()->decimal_point;
    if (point && point[0] != '.' && point[0] != '\0')
        text.replace(QLatin1Char(point[0]), QLatin1Char('.'));
    return text;
}
}

QString BackupReportWriter::stamp(const QDateTime &startedAt)
{
    // UTC keeps the name independent of the machine's time zone: a run started at 09:30:00 local
    // time in UTC+2 is stamped with 073000.
    return startedAt.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString BackupReportWriter::generateMarkdown(const BackupReport &report)
{
    using Platform::DateText::Style;
    QStringList lines;
    lines << QStringLiteral("# Sorvane Backup Report") << QString();
    lines << QStringLiteral("**Date:** ") + Platform::DateText::format(report.timeShown(), Style::long_, Style::medium);
    lines << QStringLiteral("**Duration:** ") + oneDecimal(report.durationSeconds()) + QLatin1Char('s');
    lines << QString() << QStringLiteral("## Sources");
    // With no sources the heading is still followed by a blank line before the next blank and the
    // Destination heading.
    if (report.sourcePaths.isEmpty())
        lines << QString();
    for (const QString &path : report.sourcePaths)
        lines << QStringLiteral("- `") + path + QLatin1Char('`');
    lines << QString() << QStringLiteral("## Destination")
          << QLatin1Char('`') + report.destinationPath + QLatin1Char('`');
    lines << QString() << QStringLiteral("## Summary") << QString();
    lines << QStringLiteral("| Metric | Value |") << QStringLiteral("|--------|-------|");
    lines << QStringLiteral("| Files Copied | %1 |").arg(report.filesCopied);
    lines << QStringLiteral("| Files Skipped | %1 |").arg(report.filesSkipped);
    lines << QStringLiteral("| Data Copied | ") + Platform::formatByteCount(report.bytesCopied) + QStringLiteral(" |");
    // The run's housekeeping is no error: it is counted and listed apart, after the errors.
    const QStringList problems = BackupOutcome::problems(report);
    const QStringList notes = BackupOutcome::notes(report);
    // The table counts every problem, while the list below shows at most 20: with 35 problems the
    // table says 35 and 20 lines follow.
    lines << QStringLiteral("| Errors | %1 |").arg(problems.size());
    lines << QString() << QStringLiteral("## Recovery Manifest")
          << QLatin1Char('`') + report.manifestPath + QLatin1Char('`');
    lines << QString() << QStringLiteral("## Skipped / Errors");
    if (problems.isEmpty())
        lines << QStringLiteral("- _None_");
    for (qsizetype i = 0; i < problems.size() && i < 20; ++i)
        lines << QStringLiteral("- ") + problems.at(i);
    if (!notes.isEmpty()) {
        lines << QString() << QStringLiteral("## Notes");
        for (const QString &note : notes)
            lines << QStringLiteral("- ") + note;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList BackupReportWriter::fileNames(const QDateTime &startedAt, int n)
{
    QString base = QStringLiteral("backup-report-") + stamp(startedAt);
    // The first pair carries no number: n = 1 gives "backup-report-<stamp>.json", n = 3 gives
    // "backup-report-<stamp>-3.json". The JSON name is always first and the Markdown name second,
    // as callers index them.
    if (n > 1)
        base += QLatin1Char('-') + QString::number(n);
    return {base + QStringLiteral(".json"), base + QStringLiteral(".md")};
}

QByteArray BackupReportWriter::encodeJson(const BackupReport &report)
{
    // The object is built with its error texts left empty, and the encoder fills the "errors"
    // array from report.errors.
    return Platform::Json::encodePretty(report.toJson(BackupReport::ErrorTexts::leftEmpty), true,
                                        {{QStringLiteral("errors")}, &report.errors});
}

namespace {

// More reports than this in one second means something else fills the folder; give up.
constexpr int kMostNamesTried = 1000;

bool nameIsFree(int dirFd, const QString &name)
{
    struct stat st;
    // A name counts as free only when the lookup, which does not follow a link, fails with ENOENT;
    // any other failure, such as a denied search, counts as taken and moves the loop on.
    return ::fstatat(dirFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write \"%1\": %2").arg(path, reason);
}

}

struct BackupReportWriter::Attempt
{
    QStringList names; // the pair chosen
    QStringList paths;
    bool written = false;
    QString error;
    int errorNumber = 0;
};

// Both names are checked first so that the pair keeps one number; the JSON file then takes its
// name only if no one took it meanwhile, else the next pair is tried.
BackupReportWriter::Attempt BackupReportWriter::writeJsonUnderFreeName(const BackupReport &report, int reportsDirFd,
                                                                       const QString &folder)
{
    const QByteArray json = encodeJson(report);
    Attempt attempt;
    for (int n = 1; n <= kMostNamesTried; ++n) {
        attempt.names = fileNames(report.startedAt, n);
        attempt.paths = {Platform::joinedPath(folder, attempt.names.at(0)),
                         Platform::joinedPath(folder, attempt.names.at(1))};
        // At the last number the check is skipped so that a real write is tried and its error
        // kept: if that pair is taken too, the write fails with EEXIST and that error is what the
        // caller sees.
        if (n < kMostNamesTried
            && (!nameIsFree(reportsDirFd, attempt.names.at(0)) || !nameIsFree(reportsDirFd, attempt.names.at(1))))
            continue;
        const Platform::Result<> written =
            Platform::writeNewFileInFolder(reportsDirFd, QFile::encodeName(attempt.names.at(0)).constData(), json);
        attempt.written = written.ok();
        if (attempt.written)
            return attempt;
        attempt.errorNumber = written.error();
        attempt.error = cannotWrite(attempt.paths.at(0), written.text());
        if (written.error() != EEXIST) // only a name taken meanwhile sends it on to the next pair
            return attempt;
    }
    // Reached only when every pair up to the last failed with EEXIST; the attempt carries the last
    // pair's names and error.
    return attempt;
}

std::optional<BackupReportWriter::Files> BackupReportWriter::write(const BackupReport &report,
                                                                   const QString &reportsDir, QString *error)
{
    const Platform::FileDescriptor fd(
        ::open(QFile::encodeName(reportsDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened is told with the errno text of the open, before any name is
    // tried.
    if (!fd.isOpen()) {
        if (error)
            *error = QStringLiteral("Cannot write into \"%1\": %2").arg(reportsDir, Platform::errorText(errno));
        return std::nullopt;
    }
    return write(report, fd.get(), reportsDir, error);
}

std::optional<BackupReportWriter::Files> BackupReportWriter::write(const BackupReport &report, int reportsDirFd,
                                                                   const QString &reportsDir, QString *error)
{
    const Attempt json = writeJsonUnderFreeName(report, reportsDirFd, Platform::withoutTrailingSlashes(reportsDir));
    if (!json.written) {
        if (error)
            *error = json.error;
        return std::nullopt;
    }
    // The Markdown file takes the pair's second name only after the JSON file has its own; if
    // another writer took that name since the check, this write fails rather than replacing that
    // file.
    const Platform::Result<> markdown = Platform::writeNewFileInFolder(reportsDirFd,
                                                                       QFile::encodeName(json.names.at(1)).constData(),
                                                                       generateMarkdown(report).toUtf8());
    // The JSON file written above stays on the drive, but nothing is returned for it.
    if (!markdown) {
        if (error)
            *error = cannotWrite(json.paths.at(1), markdown.text());
        return std::nullopt;
    }
    return Files{QUrl::fromLocalFile(json.paths.at(0)), QUrl::fromLocalFile(json.paths.at(1))};
}

void BackupReportWriter::addReportFailure(BackupReport &report, int errorNumber, const QString &error,
                                          BackupProblem::Kind kind)
{
    report.addProblem(kind, BackupOutcome::reportFailurePrefix() + error);
    // Only the first failure sets the reason; later ones add their problems but keep it.
    if (report.failureReason.isEmpty())
        report.failureReason = BackupProblem::failureWords(kind, errorNumber);
}

BackupReportWriter::Written BackupReportWriter::writeTellingFailures(const BackupReport &report, int reportsDirFd,
                                                                     const QString &reportsDir)
{
    // Failures are added to this copy, so the caller's report is left as it was.
    Written result{std::nullopt, report};
    const Attempt json = writeJsonUnderFreeName(report, reportsDirFd, Platform::withoutTrailingSlashes(reportsDir));
    // The Markdown summary is still written after a JSON failure, under the last pair's second
    // name, and it is generated from the copy, so it lists the failure just added.
    if (!json.written)
        addReportFailure(result.report, json.errorNumber, json.error);
    const Platform::Result<> markdown = Platform::writeNewFileInFolder(reportsDirFd,
                                                                       QFile::encodeName(json.names.at(1)).constData(),
                                                                       generateMarkdown(result.report).toUtf8());
    if (!markdown) {
        addReportFailure(result.report, markdown.error(), cannotWrite(json.paths.at(1), markdown.text()),
                         BackupProblem::Kind::summaryNotWritten);
        // Our own file of a moment ago: written again whole, or left as it was; the report
        // already tells of the summary that is missing, and the first file still stands.
        if (json.written)
            (void)Platform::writeFileInFolder(reportsDirFd, QFile::encodeName(json.names.at(0)).constData(),
                                              encodeJson(result.report));
    }
    // Files are returned only when both files were written; otherwise the caller gets just the
    // report with its failures.
    if (json.written && markdown)
        result.files = Files{QUrl::fromLocalFile(json.paths.at(0)), QUrl::fromLocalFile(json.paths.at(1))};
    return result;
}
