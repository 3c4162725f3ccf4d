#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build_dir=${SORVANE_BUILD_DIR:-build}
[ "${SORVANE_SANITIZE:-0}" = 1 ] && build_dir=${SORVANE_BUILD_DIR:-build-sanitize}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
