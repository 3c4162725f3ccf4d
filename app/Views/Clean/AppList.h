#pragma once

#include "Models/AppInfo.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// What the application manager lists, worked out from the scanned applications alone: no
// widget, no state, the same answer for the same arguments. The screen and its tests share it.
namespace AppList {

// The orders of the list, all ascending; the raw value is the display text.
enum class SortOption { usagePriority, lastUsed, name, useCount };

QString rawValue(SortOption option);
std::optional<SortOption> sortOptionFromRawValue(QStringView text);
QList<SortOption> allSortOptions();

// The category entries of the filter choice, in the order it offers them (not the declaration
// order, nor the cleanup order).
QList<AppInfo::UsageCategory> filterChoiceOrder();

struct Query
{
    std::optional<AppInfo::UsageCategory> filterCategory; // none: every category
    SortOption sortBy = SortOption::usagePriority;
    QString searchText; // names must contain it, case ignored; used exactly as typed
};

// The applications of `apps` that the query keeps, in its order. The sort is stable, so
// applications the order does not tell apart keep their order in `apps`.
QList<AppInfo> filtered(const QList<AppInfo> &apps, const Query &query);

}
