#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite.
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
