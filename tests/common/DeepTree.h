#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Trees deeper than a path can name (beyond PATH_MAX), built, read and removed one folder at a
// time relative to an open folder, as no path-based call can reach them.
namespace DeepTree {

// Makes `levels` nested folders named `name` below root (made first); gives the relative path
// of the deepest ("name/name/…"), or an empty text on failure.
QByteArray makeChain(const QString &root, int levels, const QByteArray &name);

// Makes a folder at a path relative to root; its parent must exist.
bool makeFolder(const QString &root, const QByteArray &relative);

// Writes a file at a path relative to root; its folders must exist.
bool write(const QString &root, const QByteArray &relative, const QByteArray &bytes);

// The content of the file at a path relative to root, never through a link; nothing when it
// cannot be opened.
std::optional<QByteArray> read(const QString &root, const QByteArray &relative);

// Removes root with everything below it, however deep.
bool remove(const QString &root);

}
