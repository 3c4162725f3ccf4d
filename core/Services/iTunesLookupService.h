#pragma once

#include "Models/AppInfo.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <optional>

// Looks an application up in the App Store search service by its display name.
class iTunesLookupService
{
public:
    iTunesLookupService() = delete;

    // Runs off the calling thread and never fails: nothing comes back when the address cannot
    // be formed, the request fails, the answer is not the expected JSON, no result is listed,
    // or the chosen result has no description. Receive the result through a QFutureWatcher
    // (or wait on it from a worker thread).
    static QFuture<std::optional<iTunesAppInfo>> lookup(const QString &appName);

    // The steps of a lookup, usable on their own.
    // The search address for `appName`; invalid when it does not form a URL.
    static QUrl searchUrl(const QString &appName);
    // Picks the result for `appName` out of a search answer and reads its details.
    static std::optional<iTunesAppInfo> parseAnswer(const QByteArray &body, const QString &appName);
};
