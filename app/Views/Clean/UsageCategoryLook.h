#pragma once

#include "Models/AppInfo.h"

#include <QColor>
#include <QString>

// How a usage category is marked wherever an application is shown: the same colour in the
// list's badge and the panel's tag, and the symbol of the panel's usage explanation.
namespace UsageCategoryLook {

QColor color(AppInfo::UsageCategory category, qreal opacity = 1.0);
QString symbol(AppInfo::UsageCategory category);

}
