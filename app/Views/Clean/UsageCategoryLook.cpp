/*
 * Gives each usage category one colour and one symbol, so that every place showing a category
 * marks it alike. Unknown breaks out of each switch into a neutral default.
 */
#include "Views/Clean/UsageCategoryLook.h"

#include "Platform/Theme.h"

namespace UsageCategoryLook {

QColor color(AppInfo::UsageCategory category, qreal opacity)
{
    using C = AppInfo::UsageCategory;
    // A value outside the listed enumerators also leaves the switch and gets the secondary colour
    // below.
    switch (category) {
    case C::dailyDriver:
        // The opacity passes through for every category, the fallback included.
        return Theme::color(Theme::Color::green, opacity);
    case C::seasonal:
        return Theme::color(Theme::Color::blue, opacity);
    case C::occasional:
        return Theme::color(Theme::Color::orange, opacity);
    case C::forgotten:
        return Theme::color(Theme::Color::red, opacity);
    case C::new_:
        return Theme::color(Theme::Color::purple, opacity);
    case C::unknown:
        break;
    }
    return Theme::color(Theme::Color::secondaryLabel, opacity);
}

QString symbol(AppInfo::UsageCategory category)
{
    using C = AppInfo::UsageCategory;
    switch (category) {
    case C::dailyDriver:
        return QStringLiteral("checkmark.circle.fill");
    case C::seasonal:
        return QStringLiteral("clock.badge.questionmark");
    case C::occasional:
        return QStringLiteral("exclamationmark.circle");
    case C::forgotten:
        return QStringLiteral("trash.circle");
    case C::new_:
        return QStringLiteral("sparkles");
    case C::unknown:
        break;
    }
    // Shared by unknown and by any value not listed above.
    return QStringLiteral("questionmark.circle");
}

}
