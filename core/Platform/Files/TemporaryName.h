#pragma once

#include <QByteArray>

namespace Platform {

// The name of a fresh temporary file, for a file written or moved aside before it takes its
// own name: "." + an upper-case UUID + ".tmp".
QByteArray temporaryName();
// Whether `name` has exactly that form, as one of those files left by a copy that was killed.
bool isTemporaryName(const char *name);

}
