#include "Platform/BundleIcon.h"

#include "Platform/IconThemeLookup.h"
#include "Platform/Json/PropertyList.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>

namespace AppPlatform {

namespace {

QIcon iconFromBundle(const QString &bundlePath)
{
    const std::optional<QVariantMap> info = Platform::readPropertyListDictionary(bundlePath + "/Contents/Info.plist");
    if (!info)
        return QIcon();
    const QString name = info->value(QStringLiteral("CFBundleIconFile")).toString();
    // A name that reaches out of the Resources folder names no icon of this bundle.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String("..") || name == QLatin1String("."))
        return QIcon();
    const QString resources = bundlePath + QStringLiteral("/Contents/Resources/");
    QStringList candidates{resources + name};
    if (QFileInfo(name).suffix().isEmpty())
        candidates << resources + name + ".icns" << resources + name + ".png";
    for (const QString &candidate : std::as_const(candidates)) {
        QFileInfo file(candidate);
        if (!file.isFile() || file.size() > 16 * 1024 * 1024)
            continue;
        QImageReader reader(candidate);
        const QImage image = reader.read();
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
    }
    return QIcon();
}

}

QIcon bundleIcon(const QString &bundlePath)
{
    static QHash<QString, QIcon> cache;
    if (const auto found = cache.constFind(bundlePath); found != cache.constEnd())
        return *found;
    QIcon icon = iconFromBundle(bundlePath);
    // A bundle is a folder to the file system but an application to the user: it takes the
    // application icon, not the folder's.
    const QFileInfo file(bundlePath);
    if (icon.isNull() && file.isDir())
        icon = IconThemeLookup::namedThemeIcon(QStringLiteral("application-x-executable"));
    if (icon.isNull()) {
        static QFileIconProvider provider;
        icon = provider.icon(file);
    }
    cache.insert(bundlePath, icon);
    return icon;
}

}
