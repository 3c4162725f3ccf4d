#pragma once

#include <QByteArray>

namespace Platform {

// The name of a fresh temporary file, for a file written or moved aside before it takes its
// own name: "." + an upper-case UUID + ".tmp".
QByteArray temporaryName();
// Whether `name` has exactly that form, as one of those files left by a copy that was killed.
bool isTemporaryName(const char *name);

// The name of a fresh folder made by a copy under a name nobody else knows, until all it holds
// is whole and it takes its own: "." + an upper-case UUID + ".new".
QByteArray temporaryFolderName();
// Whether `name` has exactly that form, as one of those folders left by a copy that was killed.
bool isTemporaryFolderName(const char *name);

}
