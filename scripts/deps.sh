#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the benchmarks need and
# the machine lacks. Safe to run again: it only calls apt when something is missing. Everything
# it says goes to standard error, so the output of a program started after it stays its own.
# gdu and hyperfine are yardsticks of the benchmarks, not needed by the programs; python3 and
# clang-format check the sizes and the format of the sources (scripts/test.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libxkbcommon-dev libplist-dev
  adwaita-icon-theme fonts-dejavu-core
  xvfb xauth rsync
  gdu hyperfine time
  python3 clang-format
)

exec >&2
# One query for all, read without starting further programs: a program per package costs a
# noticeable part of a second on every start.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
