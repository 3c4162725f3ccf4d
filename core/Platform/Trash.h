#pragma once

#include <QString>

namespace Platform {

// Moves a file or folder to the user's Trash — the only way anything of the user's leaves its
// place; nothing is ever deleted. On success *trashedPath (when given) is where the item now
// lies. On failure the item is untouched and *error says why.
bool moveToTrash(const QString &path, QString *trashedPath = nullptr, QString *error = nullptr);

// The current user's home Trash: ~/.Trash on macOS; elsewhere the desktop's home Trash,
// <data folder>/Trash ($XDG_DATA_HOME, by default ~/.local/share). Only tells where it is; does
// not create it.
QString homeTrashFolder();

// Where the home Trash keeps the trashed items themselves, where moveToTrash() puts them: the
// Trash folder itself on macOS, its "files" folder elsewhere.
QString homeTrashFilesFolder();

// Whether `path` is the home Trash's files folder or lies inside it: such an item is already
// where a move to the Trash would put it, and is never moved again.
bool isInHomeTrash(const QString &path);

}
