#!/usr/bin/env bash
# Configures and builds into ./build (or $SORVANE_BUILD_DIR). SORVANE_SANITIZE=1 builds with
# AddressSanitizer and UBSan into a folder of its own; SORVANE_PORTABLE=1 builds the core, the
# tool and their tests with every Linux-only path compiled out, into build-portable/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
sanitize=OFF
portable=OFF
if [ "${SORVANE_SANITIZE:-0}" = 1 ]; then
  sanitize=ON
  build_dir=${SORVANE_BUILD_DIR:-build-sanitize}
fi
if [ "${SORVANE_PORTABLE:-0}" = 1 ]; then
  portable=ON
  build_dir=${SORVANE_BUILD_DIR:-build-portable}
fi
# Release unless told otherwise: the quickest to build and to test on a small machine.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${SORVANE_BUILD_TYPE:-Release}" -DSORVANE_SANITIZE=$sanitize \
  -DSORVANE_PORTABLE=$portable >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
