#!/usr/bin/env bash
# Configures and builds into ./build (or $SORVANE_BUILD_DIR). SORVANE_SANITIZE=1 builds with
# AddressSanitizer and UBSan into a folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
sanitize=OFF
if [ "${SORVANE_SANITIZE:-0}" = 1 ]; then
  sanitize=ON
  build_dir=${SORVANE_BUILD_DIR:-build-sanitize}
fi
# Release unless told otherwise: the quickest to build and to test on a small machine.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${SORVANE_BUILD_TYPE:-Release}" -DSORVANE_SANITIZE=$sanitize >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
