#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite; then builds the core and the tool
# once more with POSIX calls only (build-portable/) and runs their tests there too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build_dir=${SORVANE_BUILD_DIR:-build}
[ "${SORVANE_SANITIZE:-0}" = 1 ] && build_dir=${SORVANE_BUILD_DIR:-build-sanitize}
export QT_QPA_PLATFORM=offscreen
if [ "${SORVANE_SANITIZE:-0}" = 1 ]; then
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

# The sanitizer run and a run given its own build folder check one build only.
if [ "${SORVANE_SANITIZE:-0}" != 1 ] && [ -z "${SORVANE_BUILD_DIR:-}" ]; then
  SORVANE_PORTABLE=1 scripts/build.sh
  ctest --test-dir build-portable --output-on-failure -j "$(nproc)"
fi
