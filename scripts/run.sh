#!/usr/bin/env bash
# Installs what is missing, builds, and starts the windowed application. With arguments, runs
# the command-line tool instead: scripts/run.sh cli status
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build_dir=${SORVANE_BUILD_DIR:-build}
if [ "${1:-}" = cli ]; then
  shift
  exec "$build_dir/cli/sorvane" "$@"
fi
exec "$build_dir/app/Sorvane" "$@"
