#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// The computer's user-visible name ("Jane's Laptop"): the pretty host name where the system
// keeps one (/etc/machine-info on Linux), else the host name without a ".local" suffix.
// Empty when the system gives none; callers pick their own fallback.
QString machineName();

// The system's human-readable version text, for the recovery manifest: on Linux the
// distribution's pretty name with the kernel release, e.g.
// "Debian GNU/Linux 12 (bookworm) (Kernel 6.1.0-18-amd64)"; on macOS the product version.
QString systemVersionText();

// Fixes the machine name for the rest of the process (tests of folder naming); nullopt
// restores the system's answer.
void setMachineNameOverride(const std::optional<QString> &name);

namespace MachineInfoDetail {
// The value of one KEY=value line of a shell-style file (/etc/os-release, /etc/machine-info),
// quotes and backslash escapes removed; empty when the key is absent.
QString shellStyleValue(const QByteArray &contents, const QByteArray &key);
}

}
