#pragma once

#include "Platform/Json/PropertyList.h"

#include <QDir>
#include <QString>
#include <QVariantMap>

// An application bundle at bundlePath (parent folders made as needed) whose Contents/Info.plist
// holds `info` in the given form.
inline bool makeBundle(const QString &bundlePath, const QVariantMap &info,
                       Platform::PropertyListFormat format = Platform::PropertyListFormat::xml)
{
    return QDir().mkpath(bundlePath + "/Contents")
           && Platform::writePropertyList(bundlePath + "/Contents/Info.plist", info, format);
}
