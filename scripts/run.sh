#!/usr/bin/env bash
# Installs what is missing, builds, and starts the windowed application. With arguments, runs
# the command-line tool instead: scripts/run.sh cli status
# Builds only the program it starts (scripts/test.sh builds everything). The set-up and the
# build report on standard error, so standard output carries only the program's own output
# (scripts/run.sh cli status --json | jq works).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
[ "${SORVANE_SANITIZE:-0}" = 1 ] && build_dir=${SORVANE_BUILD_DIR:-build-sanitize}
scripts/deps.sh >&2
if [ "${1:-}" = cli ]; then
  shift
  scripts/build.sh sorvane >&2
  exec "$build_dir/cli/sorvane" "$@"
fi
scripts/build.sh Sorvane >&2
exec "$build_dir/app/Sorvane" "$@"
