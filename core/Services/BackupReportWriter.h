#pragma once

#include "Models/Models.h"

#include <QString>
#include <QUrl>

#include <optional>

// Leaves a run's report in the reports folder twice: the whole report as JSON and a short
// Markdown summary, both named "backup-report-<yyyyMMdd-HHmmss in UTC>".
class BackupReportWriter
{
public:
    BackupReportWriter() = delete;

    struct Files
    {
        QUrl json;
        QUrl md;
    };

    // Writes the JSON file, then the Markdown file, each replaced in one step, into an existing
    // folder (never created here). Gives nothing and the first failure in *error when encoding
    // or either write fails; a Markdown failure leaves the JSON file in place. A failed write
    // leaves the file of that name as it was and nothing else behind.
    static std::optional<Files> write(const BackupReport &report, const QString &reportsDir,
                                      QString *error = nullptr);
    // The same into an open folder (reportsDir names it), never through a link at either name.
    static std::optional<Files> write(const BackupReport &report, int reportsDirFd, const QString &reportsDir,
                                      QString *error = nullptr);

    // The 15-character stamp of the file names: the start time in UTC as yyyyMMdd-HHmmss.
    static QString stamp(const QDateTime &startedAt);
    // The two file names, JSON first.
    static QStringList fileNames(const QDateTime &startedAt);

private:
    static QString generateMarkdown(const BackupReport &report);
    friend class tst_BackupReportWriter;
};
