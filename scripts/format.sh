#!/usr/bin/env bash
# Applies .clang-format to every C++ file that scripts/check-format.sh checks, in place. Usage:
# scripts/format.sh [files...] (by default all of them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/formatted-files.sh
formatted_files "$@" | xargs -0 -r clang-format -i
