#pragma once

#include <QString>

namespace Platform {

// The current user's home folder, from HOME (the platform's answer when HOME is unset), with
// no trailing slash.
QString homeDirectory();

// The per-user data folder both programs share: "<generic data location>/Sorvane" —
// ~/Library/Application Support/Sorvane on macOS, $XDG_DATA_HOME/Sorvane (default
// ~/.local/share/Sorvane) on Linux. Only tells where it is; does not create it.
QString sorvaneDataFolder();

}
