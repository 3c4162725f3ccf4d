/*
 * Works out the application manager's list from the scanned applications. A category filter and a
 * case-insensitive name search narrow it, then one of four stable ascending sorts orders it. Sort
 * options map to and from their display text through rawValue and sortOptionFromRawValue, which
 * walks allSortOptions, so a new option needs both the switch and that list. Nothing is kept
 * between calls.
 */
#include "Views/Clean/AppList.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace AppList {

namespace {

// An application without a last-used date counts as the least recently used of all.
qint64 lastUsedKey(const AppInfo &app)
{
    // Mapping a missing date to the smallest qint64 puts undated applications first under every
    // ascending sort that uses this key.
    return app.lastUsedDate() ? app.lastUsedDate()->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

}

QString rawValue(SortOption option)
{
    switch (option) {
    case SortOption::usagePriority:
        return QStringLiteral("Cleanup Priority");
    case SortOption::lastUsed:
        return QStringLiteral("Last Used");
    case SortOption::name:
        return QStringLiteral("Name");
    case SortOption::useCount:
        return QStringLiteral("Times Used");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

std::optional<SortOption> sortOptionFromRawValue(QStringView text)
{
    // The match is exact, case included: "Name" gives SortOption::name, "name" or unknown text
    // gives nullopt.
    for (SortOption option : allSortOptions())
        if (rawValue(option) == text)
            return option;
    return std::nullopt;
}

QList<SortOption> allSortOptions()
{
    return {SortOption::usagePriority, SortOption::lastUsed, SortOption::name, SortOption::useCount};
}

QList<AppInfo::UsageCategory> filterChoiceOrder()
{
    using C = AppInfo::UsageCategory;
    return {C::forgotten, C::occasional, C::seasonal, C::dailyDriver, C::new_, C::unknown};
}

QList<AppInfo> filtered(const QList<AppInfo> &apps, const Query &query)
{
    QList<AppInfo> out;
    // Reserving the full input size means appending never regrows, even when no application is
    // filtered out.
    out.reserve(apps.size());
    for (const AppInfo &app : apps) {
        // Filtering comes before sorting, so only the kept applications are sorted.
        if (query.filterCategory && app.usageCategory() != *query.filterCategory)
            continue;
        if (!query.searchText.isEmpty() && !app.name().contains(query.searchText, Qt::CaseInsensitive))
            continue;
        out.append(app);
    }

    switch (query.sortBy) {
    case SortOption::usagePriority:
        std::stable_sort(out.begin(), out.end(), [](const AppInfo &a, const AppInfo &b) {
            const int pa = AppInfo::sortPriority(a.usageCategory());
            const int pb = AppInfo::sortPriority(b.usageCategory());
            // A lower sortPriority comes first; within one category the least recently used comes
            // first. For example, two applications of one category last used at 100 and 50 ms
            // order as 50, then 100.
            return pa != pb ? pa < pb : lastUsedKey(a) < lastUsedKey(b);
        });
        break;
    case SortOption::lastUsed:
        std::stable_sort(out.begin(), out.end(),
                         [](const AppInfo &a, const AppInfo &b) { return lastUsedKey(a) < lastUsedKey(b); });
        break;
    case SortOption::name: {
        // Each name's sort key is made once: the comparisons of a long list then cost no
        // collation work of their own. The names are case-folded first, since not every
        // locale's collation (the C locale's among them) can be told to ignore case.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Each key is paired with its application's index in `out`, so the sorted keys can rebuild
        // the list; equal keys keep input order because the sort is stable, as "Mail" and "mail"
        // do after case folding.
        QList<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(out.size());
        for (qsizetype i = 0; i < out.size(); ++i)
            keys.append({collator.sortKey(out.at(i).name().toCaseFolded()), i});
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        QList<AppInfo> sorted;
        sorted.reserve(out.size());
        for (const auto &key : std::as_const(keys))
            sorted.append(out.at(key.second));
        out = sorted;
        break;
    }
    case SortOption::useCount:
        std::stable_sort(out.begin(), out.end(),
                         [](const AppInfo &a, const AppInfo &b) { return a.useCount() < b.useCount(); });
        break;
    }
    return out;
}

}
