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

    // Writes the JSON file, then the Markdown file, each replaced atomically, into an existing
    // folder (never created here). Gives nothing and the first failure in *error when encoding
    // or either write fails; a Markdown failure leaves the JSON file in place.
    static std::optional<Files> write(const BackupReport &report, const QString &reportsDir,
                                      QString *error = nullptr);

    // The 15-character stamp of the file names: the start time in UTC as yyyyMMdd-HHmmss.
    static QString stamp(const QDateTime &startedAt);

private:
    static QString generateMarkdown(const BackupReport &report);
    friend class tst_BackupReportWriter;
};
