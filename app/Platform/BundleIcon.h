#pragma once

#include <QIcon>
#include <QString>

namespace AppPlatform {

// The icon of an application bundle: the image its Info.plist names (CFBundleIconFile, in
// Contents/Resources, with or without its extension) when the installed image formats can read
// it, otherwise the theme's application icon (the icon Qt gives that kind of file when the theme
// has none). Never a null icon. Looked up once per path for the life of the process; main thread
// only.
QIcon bundleIcon(const QString &bundlePath);

}
