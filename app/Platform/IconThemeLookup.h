#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace AppPlatform {

// Finds icons by name in the freedesktop icon themes: the desktop's theme, the themes it
// inherits, Adwaita (which the set-up installs) and hicolor. Every theme is read within bounds
// (see IconThemeIndex) and nothing outside a theme's own folder is read; what is found is kept,
// so each name is looked up once.
namespace IconThemeLookup {

// One image of an icon and the pixel size its folder is for.
struct SizedFile
{
    int pixels = 0;
    QString path;
};

// The largest symbols of the screens (the onboarding's logo, the empty states) are drawn at
// 64 pixels: an icon found at that size or larger needs nothing from the themes further on.
constexpr int kLargeSymbolPixels = 64;

// The images of the named icon, smallest first. Nothing is read or decoded here.
const QList<SizedFile> &iconFiles(const QString &name);
// The file that draws best at the given number of pixels.
QString bestFile(const QList<SizedFile> &files, int pixels);
// An image of a theme, read whole within a bound; null when it is not one an icon can be.
QImage boundedImage(const QString &path);
// One image file as an icon, read when first drawn and kept.
QIcon fileIcon(const QString &path);

// A full-colour icon of the icon theme by its freedesktop name, looked up in the desktop's theme,
// the themes it inherits and Adwaita; null when none has it.
QIcon namedThemeIcon(const QString &name);
// Points Qt at the installed icon themes (Adwaita unless the desktop chose one, or the one it
// chose is refused).
void ensureIconTheme();
// Whether a theme may be used whole: every copy of it and of the themes it inherits has an
// index that was read within bounds, and its chain of parents is within bounds.
bool themeAccepted(const QString &theme);
// A theme and the themes it inherits, as far as they are followed: each once, at most a few
// levels deep and a few dozen in all.
QStringList themeChainOf(const QString &theme);

}

}
