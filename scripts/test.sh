#!/usr/bin/env bash
# Installs what is missing, checks the house rules that need no build (the sizes of functions and
# files, the helpers of the units a library builds as one, the format), builds, checks that each
# unit of the libraries compiles alone as well, and runs every test suite; then builds the core
# and the tool once more with POSIX calls only (build-portable/) and runs their tests there too,
# and checks that its programs call nothing outside the POSIX calls they are allowed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# These run before the build, as they take seconds and a breach of any fails the run anyway.
python3 scripts/check-sizes.py
python3 scripts/check-units.py
scripts/check-format.sh
scripts/build.sh
build_dir=${SORVANE_BUILD_DIR:-build}
[ "${SORVANE_SANITIZE:-0}" = 1 ] && build_dir=${SORVANE_BUILD_DIR:-build-sanitize}
# The libraries are built a folder at a time; each of their units must compile alone as well.
python3 scripts/check-alone.py "$build_dir"
export QT_QPA_PLATFORM=offscreen
if [ "${SORVANE_SANITIZE:-0}" = 1 ]; then
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi

# Root reads, writes and enters every folder whatever its permissions, so where the suite runs
# as root (as it does in CI) the tests of folders that cannot be read or written skip. Each of
# them runs once more as an unprivileged user, where it must pass and must not skip.
unprivileged_tests=(
  "tst_DeepSizeWalk unreadableFolderIsPassedOver"
  "tst_JunkScanner unreadableCategoryFolderIsAbsent"
  "tst_Models theOutcomeOfEveryKind"
  "tst_PreflightService unwritableDestinationAndUnreadableSource"
  "tst_UpkeepCommands cleanCountsWhatCouldNotBeMoved"
  "tst_UpkeepCommands cleanMovesNothingWhileTheConfigurationCannotBeRead"
  "tst_ConfigCommand unreadableConfigurationIsNamed"
)
unprivileged_user=nobody
run_unprivileged() {
  local dir=$1 tests scratch entry name function output group
  [ "$(id -u)" -eq 0 ] || return 0
  tests=$(cd "$dir/tests" && pwd)
  group=$(id -gn "$unprivileged_user")
  # Everything the user writes goes into a folder of its own: the build tree stays root's. The
  # test programs are run from copies there, since the checkout may lie where that user cannot go
  # (under /root, say).
  scratch=$(mktemp -d /tmp/sorvane-unprivileged.XXXXXX)
  chmod 755 "$scratch"
  mkdir -p "$scratch/home/.local/share" "$scratch/bin"
  for entry in "${unprivileged_tests[@]}"; do
    read -r name function <<<"$entry"
    cp "$tests/$name" "$scratch/bin/$name"
  done
  cp "$dir/cli/sorvane" "$scratch/bin/sorvane"
  chown -R "$unprivileged_user:$group" "$scratch"
  for entry in "${unprivileged_tests[@]}"; do
    read -r name function <<<"$entry"
    if ! output=$(cd "$scratch" && setpriv --reuid="$unprivileged_user" --regid="$group" --clear-groups \
        env HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config" \
        XDG_CACHE_HOME="$scratch/home/.cache" TMPDIR="$scratch" LC_ALL=C.UTF-8 TZ=UTC \
        "$scratch/bin/$name" "$function" 2>&1) ||
       ! grep -q '^Totals: .*, 0 failed, 0 skipped' <<<"$output"; then
      printf '%s\n' "$output"
      echo "$name $function failed or skipped as user $unprivileged_user ($dir)" >&2
      rm -rf "$scratch"
      return 1
    fi
    echo "$name $function: passed as user $unprivileged_user ($dir)"
  done
  rm -rf "$scratch"
}

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
run_unprivileged "$build_dir"

# The sanitizer run and a run given its own build folder check one build only.
if [ "${SORVANE_SANITIZE:-0}" != 1 ] && [ -z "${SORVANE_BUILD_DIR:-}" ]; then
  SORVANE_PORTABLE=1 scripts/build.sh
  scripts/check-imports.sh build-portable
  ctest --test-dir build-portable --output-on-failure -j "$(nproc)"
  run_unprivileged build-portable
fi
