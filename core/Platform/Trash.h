#pragma once

#include <QString>

namespace Platform {

// Moves a file or folder to the user's Trash — the only way anything of the user's leaves its
// place; nothing is ever deleted. On success *trashedPath (when given) is where the item now
// lies. On failure the item is untouched and *error says why.
bool moveToTrash(const QString &path, QString *trashedPath = nullptr, QString *error = nullptr);

}
