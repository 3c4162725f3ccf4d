#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What one copy of an icon theme says of itself in its index.theme: the folders of fixed-size
// images it lists and the themes it inherits. A theme comes from outside (any user can put one
// in their data folder and name it as the desktop's theme), so the file is read only when it is
// a regular file of bounded size, opened without blocking, and its lists are bounded: a theme
// that lists more folders or parents than any real one, names a folder outside itself or a
// parent that is not a plain name, is refused whole.
class IconThemeIndex
{
public:
    // The largest index of a real theme is some 60 KB with some 650 folders (hicolor).
    static constexpr qint64 kMaxBytes = 512 * 1024;
    static constexpr int kMaxFolders = 2048;
    static constexpr int kMaxParents = 16;

    enum class Status {
        missing, // no index file at all
        read,
        refused, // not a regular file, too large, or its lists are out of bounds
    };

    // A folder of fixed-size images, relative to the theme's folder ("16x16/places").
    struct Folder
    {
        QString path;
        QString context; // the last part of the path ("places")
        int pixels = 0;  // Size x Scale
    };

    static IconThemeIndex read(const QString &file);
    static IconThemeIndex parse(const QByteArray &text);

    // A theme's name as it may be joined to a folder: one plain path component.
    static bool isThemeName(const QString &name);
    // A folder entry that stays inside its theme: relative, without "." or ".." components.
    static bool staysInside(const QString &entry);

    Status status = Status::missing;
    // Every folder with a size, scalable ones included: the lookup takes only the PNG images in
    // them (Adwaita keeps its largest PNGs in folders it calls scalable).
    QList<Folder> folders;
    QStringList parents;
};
