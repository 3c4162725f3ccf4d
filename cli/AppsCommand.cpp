/*
 * Implements the apps command: it scans the installed applications, optionally keeps only those of
 * one usage category, and prints them either as a JSON array or as text grouped by category. A
 * --filter value may be a category's display text or its case name in any letter case, and an
 * unknown value is refused before any scan starts. In text mode, a progress line is printed before
 * the scan, which blocks until it finishes.
 */
#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "CommandOptions.h"
#include "Waiting.h"

#include "Models/AppInfo.h"
#include "Platform/Text/PathText.h"
#include "Services/AppScanner.h"

#include <QJsonArray>
#include <QJsonObject>

using CliText::padded;
using CliText::safe;

namespace {

// The case names as written in the source of the usage categories, accepted by --filter beside
// the display texts.
QString caseName(AppInfo::UsageCategory category)
{
    switch (category) {
    case AppInfo::UsageCategory::dailyDriver:
        return QStringLiteral("dailyDriver");
    case AppInfo::UsageCategory::seasonal:
        return QStringLiteral("seasonal");
    case AppInfo::UsageCategory::occasional:
        return QStringLiteral("occasional");
    case AppInfo::UsageCategory::forgotten:
        return QStringLiteral("forgotten");
    // The enumerator carries a trailing underscore, but the name accepted from the user is plain
    // "new".
    case AppInfo::UsageCategory::new_:
        return QStringLiteral("new");
    case AppInfo::UsageCategory::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// The category that `wanted` names, by its display text or its case name, in any letter case.
std::optional<AppInfo::UsageCategory> categoryNamed(const QString &wanted)
{
    // Both sides are lowercased, so "FORGOTTEN", "forgotten" and "Forgotten" all match; the first
    // category in allCases order that matches wins.
    for (const AppInfo::UsageCategory category : AppInfo::allCases()) {
        if (AppInfo::rawValue(category).toLower() == wanted.toLower()
            || caseName(category).toLower() == wanted.toLower())
            return category;
    }
    return std::nullopt;
}

}

int SorvaneCLI::runApps(const CommandLine &line)
{
    // A category misspelt would otherwise list every application as if that were the answer.
    std::optional<AppInfo::UsageCategory> filter;
    // Every --filter value is checked and any unknown one refuses the command; when several are
    // valid, only the last one is kept.
    for (const QString &wanted : CommandOptions::valuesOf(line.arguments, QStringLiteral("--filter"))) {
        filter = categoryNamed(wanted);
        if (!filter)
            return refuse(QStringLiteral("Unknown category: ") + safe(wanted));
    }
    // JSON mode prints nothing else, so its output stays a single parseable array.
    if (!line.isJSON) {
        CliIO::print(QStringLiteral("Scanning apps…"));
        CliIO::flush();
    }
    QList<AppInfo> apps = awaitFuture(AppScanner::scan());
    if (filter)
        apps.removeIf([&](const AppInfo &app) { return app.usageCategory() != *filter; });

    if (line.isJSON) {
        QJsonArray array;
        for (const AppInfo &app : apps) {
            QJsonObject object;
            object.insert(QStringLiteral("name"), app.name());
            object.insert(QStringLiteral("bundleID"), app.bundleID());
            object.insert(QStringLiteral("version"), app.version());
            object.insert(QStringLiteral("path"), Platform::localPath(app.url()));
            object.insert(QStringLiteral("category"), AppInfo::rawValue(app.usageCategory()));
            object.insert(QStringLiteral("useCount"), app.useCount());
            object.insert(QStringLiteral("summary"), app.usageDescription());
            // Apps never used get no lastUsed key at all, not a null.
            if (app.lastUsedDate())
                object.insert(QStringLiteral("lastUsed"), CliText::secondsSince1970(*app.lastUsedDate()));
            array.append(object);
        }
        CliIO::printJson(array);
        return Success;
    }

    CliIO::print(QStringLiteral("\n=== App Analysis (%1 apps) ===\n").arg(apps.size()));
    // Text mode lists forgotten apps first and daily drivers last.
    const AppInfo::UsageCategory groupOrder[] = {
        AppInfo::UsageCategory::forgotten, AppInfo::UsageCategory::occasional, AppInfo::UsageCategory::seasonal,
        AppInfo::UsageCategory::unknown,   AppInfo::UsageCategory::new_,       AppInfo::UsageCategory::dailyDriver,
    };
    for (const AppInfo::UsageCategory category : groupOrder) {
        QList<AppInfo> group;
        for (const AppInfo &app : apps)
            if (app.usageCategory() == category)
                group.append(app);
        // Categories with no apps get no heading.
        if (group.isEmpty())
            continue;
        CliIO::print(QStringLiteral("── %1 (%2) ──").arg(AppInfo::rawValue(category).toUpper()).arg(group.size()));
        for (const AppInfo &app : group) {
            // Example row: a use count of 12 becomes "×12" padded to six columns, then the
            // last-used text padded to fourteen, then the name made printable by safe.
            CliIO::print(QStringLiteral("  ") + padded(QStringLiteral("×%1").arg(app.useCount()), 6) + u' '
                         + padded(app.lastUsedFormatted(), 14) + QStringLiteral("  ") + safe(app.name()));
        }
        CliIO::print(QString());
    }
    // The tip is printed even when a filter was already given.
    CliIO::print(QStringLiteral("Tip: Use `sorvane apps --filter forgotten` to narrow results."));
    return Success;
}
