#!/usr/bin/env bash
# Runs every test binary of a build whole, shuffled and three times over, four at a time:
#   scripts/test-binaries.sh [BUILD_DIR]      (default build)
# Each binary's output is kept in BUILD_DIR/test-binaries/ and shown when it fails.
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
logs=$dir/test-binaries
rm -rf "$logs" && mkdir -p "$logs"

run_one() {
  local binary=$1 log=$2
  if timeout 600 "$binary" --gtest_shuffle --gtest_repeat=3 >"$log" 2>&1; then
    echo "passed  $binary"
  else
    echo "FAILED  $binary (exit $?), its output:"
    cat "$log"
    return 1
  fi
}
export -f run_one

# The programs only: CMake keeps each one's moc folder and test lists beside it.
binaries=()
for f in "$dir"/tests/test_*; do [ -f "$f" ] && [ -x "$f" ] && binaries+=("$f"); done
[ ${#binaries[@]} -gt 0 ] || { echo "test-binaries: no test binaries in $dir/tests" >&2; exit 1; }
printf '%s\n' "${binaries[@]}" |
  xargs -P4 -I{} bash -c 'run_one "$1" "$2/$(basename "$1").log"' _ {} "$logs"
