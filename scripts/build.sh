#!/usr/bin/env bash
# Configures and builds into ./build (or $SORVANE_BUILD_DIR). SORVANE_SANITIZE=1 builds with
# AddressSanitizer and UBSan into a folder of its own; SORVANE_PORTABLE=1 builds the core, the
# tool and their tests with every Linux-only path compiled out, into build-portable/. With target
# names, builds only those (scripts/build.sh Sorvane); otherwise everything, tests and benchmarks
# included. SORVANE_JOBS caps the parallel compilers (default: one per processor). Progress goes
# to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
exec >&2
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
build_type=${SORVANE_BUILD_TYPE:-Release}
# A configured tree is configured again only when asked for other settings: Ninja reruns CMake
# by itself when a CMakeLists.txt changes, and configuring costs a second or two every start.
cache=$build_dir/CMakeCache.txt
if [ ! -f "$build_dir/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" "$cache" 2>/dev/null ||
   ! grep -qx "SORVANE_SANITIZE:BOOL=$sanitize" "$cache" 2>/dev/null ||
   ! grep -qx "SORVANE_PORTABLE:BOOL=$portable" "$cache" 2>/dev/null; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DSORVANE_SANITIZE=$sanitize \
    -DSORVANE_PORTABLE=$portable >/dev/null
fi
# Ninja itself, not through cmake --build: on a built tree the extra program is most of the wait.
ninja -C "$build_dir" -j "${SORVANE_JOBS:-$(nproc)}" "$@"
