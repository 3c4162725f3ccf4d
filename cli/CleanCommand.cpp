#include "SorvaneCLI.h"

#include "CliIO.h"
#include "CliText.h"
#include "Waiting.h"

#include "Models/ActivityEntry.h"
#include "Platform/ByteCountFormatter.h"
#include "Platform/PathText.h"
#include "Platform/Trash.h"
#include "Services/ActivityStore.h"
#include "Services/JunkScanner.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

using CliText::padded;
using CliText::safe;

namespace {

// Anything inside the Trash is already where cleaning would put it.
bool isInTrash(const JunkCategory &category, const QString &path)
{
    return category.id == u"trash" || Platform::isInHomeTrash(path);
}

}

int SorvaneCLI::runClean(const QStringList &args, bool isJSON, bool autoYes)
{
    const bool dryRun = args.contains(QStringLiteral("--dry-run"));
    if (!isJSON) {
        CliIO::print(QStringLiteral("Scanning for junk…"));
        CliIO::flush();
    }
    const QList<JunkCategory> categories = awaitFuture(JunkScanner::scan());
    if (categories.isEmpty()) {
        CliIO::print(isJSON ? QStringLiteral(R"({"categories": [], "totalBytes": 0})")
                            : QStringLiteral("No junk found. Your Mac is clean!"));
        return Success;
    }
    qint64 total = 0;
    for (const JunkCategory &category : categories)
        total += category.totalBytes();

    if (isJSON) {
        QJsonArray categoryArray;
        for (const JunkCategory &category : categories) {
            QJsonArray items;
            for (const JunkItem &item : category.items) {
                QJsonObject object;
                object.insert(QStringLiteral("name"), item.name());
                object.insert(QStringLiteral("path"), Platform::localPath(item.url));
                object.insert(QStringLiteral("bytes"), item.sizeBytes);
                items.append(object);
            }
            QJsonObject object;
            object.insert(QStringLiteral("id"), category.id);
            object.insert(QStringLiteral("title"), category.title);
            object.insert(QStringLiteral("itemCount"), category.items.size());
            object.insert(QStringLiteral("bytes"), category.totalBytes());
            object.insert(QStringLiteral("size"), category.formattedSize());
            object.insert(QStringLiteral("items"), items);
            categoryArray.append(object);
        }
        QJsonObject junk;
        junk.insert(QStringLiteral("categories"), categoryArray);
        junk.insert(QStringLiteral("totalBytes"), total);
        junk.insert(QStringLiteral("totalSize"), Platform::formatByteCount(total));
        CliIO::printJson(junk);
        return Success;
    }

    CliIO::print(QStringLiteral("\n=== Junk Scan Results ===\n"));
    for (const JunkCategory &category : categories) {
        CliIO::print(QStringLiteral("  ") + padded(category.formattedSize(), 10) + QStringLiteral("  ")
                     + safe(category.title) + QStringLiteral(" (%1 items)").arg(category.items.size()));
    }
    CliIO::print(QStringLiteral("\nTotal reclaimable: ") + Platform::formatByteCount(total) + u'\n');
    if (dryRun) {
        CliIO::print(QStringLiteral("Dry run — no files were moved."));
        return Success;
    }
    if (!autoYes && !CliIO::confirm(QStringLiteral("Move all junk to Trash? [y/N] "))) {
        CliIO::print(QStringLiteral("Cancelled."));
        return Declined;
    }

    // Only what actually went to the Trash is counted as freed; an item already in the Trash is
    // neither moved again nor counted.
    int moved = 0;
    int failed = 0;
    qint64 freed = 0;
    for (const JunkCategory &category : categories) {
        for (const JunkItem &item : category.items) {
            const QString path = QDir::cleanPath(Platform::localPath(item.url));
            if (isInTrash(category, path))
                continue;
            if (Platform::moveToTrash(path)) {
                ++moved;
                freed += item.sizeBytes;
            } else {
                ++failed;
            }
        }
    }
    const ActivityEntry entry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), ActivityEntry::Kind::clean,
                              QStringLiteral("Junk files moved to Trash (CLI)"),
                              QStringLiteral("%1 items, %2").arg(moved).arg(Platform::formatByteCount(freed)), freed,
                              moved);
    QString logError;
    const bool logged = ActivityStore::shared().append(entry, &logError);
    CliIO::print(QStringLiteral("%1 items moved to Trash. %2 freed.").arg(moved).arg(Platform::formatByteCount(freed)));
    if (!logged)
        CliIO::print(QStringLiteral("Note: The activity log could not be updated: ") + safe(logError));
    if (failed > 0)
        CliIO::print(QStringLiteral("%1 items could not be moved.").arg(failed));
    return Success;
}

