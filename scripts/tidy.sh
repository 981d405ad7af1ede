#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy over the program's sources (the layers and
# tools/), two files at a time, with the compile commands of a configured build;
# any warning fails. Prints each file's warnings and how long the whole run took.
#   scripts/tidy.sh [BUILD_DIR]   (default build-test, as ./test leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
jobs=${TIDY_JOBS:-2}
[ -f "$build/compile_commands.json" ] ||
  { echo "tidy.sh: no $build/compile_commands.json; build first (./test)" >&2; exit 2; }
command -v clang-tidy >/dev/null ||
  { echo "tidy.sh: clang-tidy is missing (scripts/ensure-packages.sh test)" >&2; exit 2; }

mapfile -t files < <(git ls-files -co --exclude-standard ':(glob)'{base,os,net,config,platform,check,app,tools}/'*.cpp')
start=$SECONDS
status=0
# One file a process; its output is printed whole, and only when it warns.
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 1 sh -c '
  out=$(clang-tidy -p "$0" --quiet --warnings-as-errors="*" "$1" 2>&1) || { printf "%s\n" "$out"; exit 1; }
' "$build" || status=$?
echo "tidy.sh: ${#files[@]} files in $((SECONDS - start)) s, $( [ "$status" = 0 ] && echo clean || echo 'with warnings')"
exit "$status"
