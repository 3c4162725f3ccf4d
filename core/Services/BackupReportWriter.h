#pragma once

#include "Models/Models.h"

#include <QString>
#include <QUrl>

#include <optional>

// Leaves a run's report in the reports folder twice: the whole report as JSON and a short
// Markdown summary, both named "backup-report-<yyyyMMdd-HHmmss in UTC>". A report already there
// is never replaced: a later run that started in the same second takes the next free pair of
// names, "backup-report-<stamp>-2", "-3", …
class BackupReportWriter
{
public:
    BackupReportWriter() = delete;

    struct Files
    {
        QUrl json;
        QUrl md;
    };

    // Writes the JSON file, then the Markdown file, each whole in one step, into an existing
    // folder (never created here), under the first pair of names where neither file exists.
    // Gives nothing and the first failure in *error when either write fails; a Markdown failure
    // leaves the JSON file in place. A failed write leaves nothing behind.
    static std::optional<Files> write(const BackupReport &report, const QString &reportsDir, QString *error = nullptr);
    // The same into an open folder (reportsDir names it), never through a link at either name.
    static std::optional<Files> write(const BackupReport &report, int reportsDirFd, const QString &reportsDir,
                                      QString *error = nullptr);

    // What the run leaves: the files written, and the report as it is to be kept, which tells of
    // every file that could not be written ("Report write failed: " and the reason). The other
    // file of the pair still carries that failure where it can: the Markdown file when the JSON
    // file failed, the JSON file (written again) when the Markdown file failed.
    struct Written
    {
        std::optional<Files> files;
        BackupReport report;
    };
    static Written writeTellingFailures(const BackupReport &report, int reportsDirFd, const QString &reportsDir);
    // Tells in `report` of a report file that could not be written (the system's error number
    // and the words "Cannot write …"): a problem of the run that fails it. `kind` tells which
    // file: the JSON report, or its Markdown summary.
    static void addReportFailure(BackupReport &report, int errorNumber, const QString &error,
                                 BackupProblem::Kind kind = BackupProblem::Kind::jsonReportNotWritten);

    // The 15-character stamp of the file names: the start time in UTC as yyyyMMdd-HHmmss.
    static QString stamp(const QDateTime &startedAt);
    // The two file names, JSON first, of the n-th report that started in one second: the first
    // plain, a later one with "-<n>" after the stamp.
    static QStringList fileNames(const QDateTime &startedAt, int n = 1);

private:
    static QString generateMarkdown(const BackupReport &report);
    static QByteArray encodeJson(const BackupReport &report);
    struct Attempt;
    static Attempt writeJsonUnderFreeName(const BackupReport &report, int reportsDirFd, const QString &folder);
    friend class tst_BackupReportWriter;
};
