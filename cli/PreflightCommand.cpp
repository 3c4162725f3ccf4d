/*
 * Checks whether a backup could start. It loads the stored settings and refuses when no
 * destination or no protected folder is set. It then runs PreflightService and reports its errors
 * and warnings as text or as one JSON object.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"

#include "Models/Models.h"
#include "Services/BackupConfigStore.h"
#include "Services/PreflightService.h"

#include <QJsonArray>
#include <QJsonObject>

using CliText::safe;

namespace {

void printPreflightErrors(const QStringList &errors)
{
    CliIO::print(QStringLiteral("\n[!] Preflight failed with fatal errors:"));
    for (const QString &error : errors)
        CliIO::print(QStringLiteral("  - ") + safe(error));
}

}

int SorvaneCLI::runPreflight(const CommandLine &line)
{
    const auto onlyJson = CliIO::answerOnlyInJson(line.isJSON);
    QString unreadable;
    // An empty unreadable is taken as settings that were read; otherwise its text becomes the JSON
    // error's detail.
    const BackupConfigStore::Settings settings = BackupConfigStore::shared().loadSettings(&unreadable);
    const AppConfiguration &config = settings.configuration;
    if (!config.selectedDestination) {
        // The two answers without a check are fixed texts that scripts match byte for byte; only
        // the reason a configuration could not be read takes the tool's usual JSON form.
        if (line.isJSON && unreadable.isEmpty())
            CliIO::print(QStringLiteral(R"({"error": "Not configured"})"));
        else if (line.isJSON)
            CliIO::printJsonError(QStringLiteral("The configuration could not be read"), unreadable);
        else
            CliIO::print(QStringLiteral("Error: Destination not configured. ") + CliText::notConfiguredHint());
        return NotConfigured;
    }
    // A destination alone is not enough: with no protected folder there is nothing to check, and
    // the same NotConfigured status is returned.
    const QList<BackupSource> sources = protectedSources(config);
    if (sources.isEmpty()) {
        if (line.isJSON)
            CliIO::print(QStringLiteral(R"({"error": "No protected folders selected"})"));
        else
            CliIO::print(QStringLiteral("Error: No protected folders selected. ") + CliText::notConfiguredHint());
        return NotConfigured;
    }

    // The last drive kept in the settings goes to the checks along with the destination.
    const PreflightResult result = PreflightService::run(sources, config.selectedDestination, settings.lastDrive);

    if (line.isJSON) {
        QJsonObject object;
        object.insert(QStringLiteral("errors"), QJsonArray::fromStringList(result.errors));
        object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
        // Only errors block a backup: warnings alone still give canProceed true and Success.
        object.insert(QStringLiteral("canProceed"), result.errors.isEmpty());
        CliIO::printJson(object);
        return result.errors.isEmpty() ? Success : PreflightErrors;
    }
    // In text, errors are shown alone; warnings are printed only when there is no error.
    if (!result.errors.isEmpty()) {
        printPreflightErrors(result.errors);
        return PreflightErrors;
    }
    if (!result.warnings.isEmpty()) {
        CliIO::print(QStringLiteral("\n[!] Preflight warnings:"));
        for (const QString &warning : result.warnings)
            CliIO::print(QStringLiteral("  - ") + safe(warning));
        CliIO::print(QStringLiteral("\nPreflight completed with warnings."));
        return Success;
    }
    CliIO::print(QStringLiteral("Preflight passed. System is ready for backup."));
    return Success;
}
