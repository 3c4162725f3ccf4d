#pragma once

#include "Models/AppInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Applications for the application manager's tests, their usage given in days before a fixed
// moment; the usage category follows from the usage as it does in a real scan.
namespace AppFixtures {

inline QDateTime now()
{
    return QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
}

inline std::optional<QDateTime> daysAgo(std::optional<int> days)
{
    if (!days)
        return std::nullopt;
    return now().addDays(-*days);
}

inline AppInfo app(const QString &name, std::optional<int> lastUsedDaysAgo, qint64 useCount,
                   std::optional<int> addedDaysAgo = std::nullopt, const QString &bundlePath = QString(),
                   const QString &bundleID = QString())
{
    const QString path = bundlePath.isEmpty() ? "/Applications/" + name + ".app" : bundlePath;
    const QString id = bundleID.isEmpty() ? "com.example." + QString(name).remove(u' ').toLower() : bundleID;
    return AppInfo(QUuid::createUuid(), name, id, QUrl::fromLocalFile(path), "1.0", daysAgo(lastUsedDaysAgo), useCount,
                   daysAgo(addedDaysAgo), now());
}

// Nine applications in the order a scan might hand them over, covering every category, with
// names equal but for case, names with and without spaces, and ties in every order.
inline QList<AppInfo> mixed()
{
    return {
        app("Photo Editor", std::nullopt, 0), // Rarely Used, never opened
        app("photo editor", 200, 1),          // Rarely Used
        app("Text Tool", 20, 5),              // Occasional
        app("Mail Sorter", 1, 50),            // Active
        app("Old Game", 120, 100, 400),       // Was Important
        app("Zip Tool", std::nullopt, 5),     // Unknown
        app("Beta App", 2, 3, 3),             // New
        app("Rare Thing", 300, 5),            // Rarely Used
        app("Counter", 40, 5),                // Occasional
    };
}

inline QStringList names(const QList<AppInfo> &apps)
{
    QStringList out;
    for (const AppInfo &a : apps)
        out << a.name();
    return out;
}

}
