#!/usr/bin/env bash
# Fails, naming them, on the C++ files that scripts/format.sh would change. Usage:
# scripts/check-format.sh [files...] (by default all of them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/formatted-files.sh
# One clang-format per processor, each given a share of the files; a file it would change is
# named by its "code should be clang-formatted" warning.
status=0
output=$(formatted_files "$@" | xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1) || status=$?
unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$output" | sort -u)
if [ -n "$unformatted" ]; then
  echo "check-format: scripts/format.sh would change these files:" >&2
  sed 's/^/  /' <<<"$unformatted" >&2
  exit 1
fi
# Failed without naming a file (clang-format missing, or the style unreadable): not a pass.
if [ $status -ne 0 ]; then
  printf '%s\n' "$output" >&2
  echo "check-format: clang-format failed (status $status)" >&2
  exit 1
fi
echo "check-format: every file is formatted as .clang-format says"
