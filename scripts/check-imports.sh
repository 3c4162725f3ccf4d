#!/usr/bin/env bash
# Checks that the portable build's programs — the tool and the benchmark drivers — call nothing
# from the C library but the calls listed in scripts/portable-imports.txt. The GNU C library
# declares its own extensions in the POSIX headers, and g++ always asks for them, so a call that
# exists only there compiles in the portable build as well; what the linked programs import is
# what they would need from another system. Usage: scripts/check-imports.sh [build-portable]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-portable}
allowed=scripts/portable-imports.txt

programs=("$build_dir/cli/sorvane")
for driver in "$build_dir"/bench/bench_*; do
  [ -f "$driver" ] && [ -x "$driver" ] && programs+=("$driver")
done
[ -x "${programs[0]}" ] || { echo "check-imports: ${programs[0]} is missing: build it first" >&2; exit 1; }

# The names the list allows: the first word of each line, comments and blank lines left out.
allowed_names=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$allowed" | awk 'NF {print $1}' | sort -u)
status=0
for program in "${programs[@]}"; do
  # Only the C library's symbols carry a GLIBC_ version (the C++ library's are GLIBCXX_ or
  # CXXABI_, the compiler's GCC_, Qt's Qt_); weak references that may stay unresolved do not count.
  imported=$(nm -D --undefined-only "$program" | awk '$1 == "U" && $2 ~ /@GLIBC_[0-9]/ {sub(/@.*/, "", $2); print $2}' | sort -u)
  unexpected=$(comm -23 <(printf '%s\n' "$imported") <(printf '%s\n' "$allowed_names"))
  if [ -n "$unexpected" ]; then
    echo "check-imports: $program calls what $allowed does not allow:" >&2
    printf '  %s\n' $unexpected >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-imports: ${#programs[@]} programs call only the allowed C library functions"
exit $status
