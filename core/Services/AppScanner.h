#pragma once

#include "Models/AppInfo.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Finds the applications in the application folders, reads each one's Info.plist and its
// usage facts from the metadata lister, and lists them rarely used first.
class AppScanner
{
public:
    AppScanner() = delete;

    // The usage facts of one application; the default value stands for "nothing known".
    struct SpotlightMeta
    {
        std::optional<QDateTime> lastUsed;
        qint64 useCount = 0;
        std::optional<QDateTime> dateAdded;
    };

    // At most this many applications are loaded (and listers run) at once.
    static constexpr int kMaxLoadsInFlight = 32;

    // Runs off the calling thread and never fails: every problem only narrows the list, which
    // at worst is empty. Sorted by usage category priority, then least recently used first
    // (no last-used date before any date); ties keep the order in which loads finished.
    static QFuture<QList<AppInfo>> scan();

    // The steps of a scan, usable on their own.
    // The bundles of the application folders, in the order their folders and names are listed,
    // one per bundle however many places show it: where it really lies, else where a mount shows
    // it, else at a link to it.
    static QList<QUrl> candidates();
    // One bundle: nothing when its Info.plist is not a readable dictionary or has no text
    // bundle identifier. Blocks while the lister runs.
    static std::optional<AppInfo> loadApp(const QUrl &bundle);
    // The usage facts of the item at `path` from the metadata lister; the empty facts when
    // the lister is missing, fails, times out or prints something unreadable.
    static SpotlightMeta spotlightMetadata(const QString &path);
    // The lister's "name = value" lines as a map; lines without " = " and "(null)" values are
    // left out, later lines win.
    static QHash<QString, QString> parseMdls(const QString &output);
    // "2026-12-14 09:30:00 +0000", optionally with six fractional second digits.
    static std::optional<QDateTime> parseDate(const std::optional<QString> &text);
};
