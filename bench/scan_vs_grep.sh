#!/usr/bin/env bash
# Scans and reports a 20 MB inbox page of 100 000 message rows, and times it
# against grep counting the summary line of the same file in the same run:
# both times, their ratio and the peak memory of each. Beside the whole
# process it gives Savedata's own time (the clock read inside the process),
# what starting the program costs, and the file step alone (writing a report
# of the page's size) that Savedata must take whatever its scan costs. Last
# come the in-process steps, memory warm, beside memchr splitting the page
# into lines, the floor of any split. A command that fails stops the
# benchmark: each time is printed beside the command's exit status.
#
#   bench/scan_vs_grep.sh [BUILD_DIR]      (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
for tool in hyperfine /usr/bin/time jq; do
  command -v "$tool" >/dev/null || { echo "missing $tool: scripts/ensure-packages.sh" >&2; exit 1; }
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINBOXER_BENCH=ON \
  -DINBOXER_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_inbox_scan >/dev/null
bench=$PWD/$build/bench/bench_inbox_scan

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page=$work/inbox.html
mkdir "$work/data"
"$bench" page "$page" 100000 42
echo "page: $(stat -c %s "$page") bytes, $(wc -l <"$page") lines, 100000 messages"

grep_cmd="grep -c -F messages, $page"
scan="$bench report $page $work/data/"
files="$bench files $page $work/data/"
start="$bench start"
# grep stops at the first match when its output is /dev/null: give it a pipe.
# Each run starts as a check does, minutes after the last: the report that the
# run before wrote is on the disk (sync, untimed), so no run waits for it.
# Timed in JSON: a command holds a comma ("messages,"), which CSV would quote
# and a plain field split would cut, shifting that command's columns.
hyperfine -N -i --output=pipe --warmup 3 --runs 30 --prepare sync --export-json "$work/times.json" \
  "$grep_cmd" "$scan" "$files" "$start" >/dev/null 2>"$work/hyperfine.err" ||
  { cat "$work/hyperfine.err" >&2; exit 1; }
# The median of each command, in milliseconds, and its exit statuses (every
# distinct one over its runs).
ms() { jq -r --argjson i "$(($1 - 1))" '.results[$i].median * 1000 | . * 10 | round / 10' \
  "$work/times.json"; }
status() { jq -r --argjson i "$(($1 - 1))" '.results[$i].exit_codes | unique | map(tostring) |
  join(",")' "$work/times.json"; }
failed=$(jq '[.results[].exit_codes[] | select(. != 0)] | length' "$work/times.json")
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
# The median of what the process measured itself, over 15 runs; a run that
# fails stops the benchmark.
inside() {
  for _ in $(seq 15); do
    sync
    out=$("$@") || { echo "failed with exit status $?: $*" >&2; exit 1; }
    echo "${out##* }"
  done | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] }'
}

grep_ms=$(ms 1)
scan_ms=$(ms 2)
files_ms=$(ms 3)
start_ms=$(ms 4)
row() { printf '%-44s %8s ms  %-8s %s\n' "$@"; }
row "grep -c -F \"messages,\"" "$grep_ms" "exit $(status 1)" "peak $(peak $grep_cmd) KiB"
row "scan and report, whole process" "$scan_ms" "exit $(status 2)" "peak $(peak $scan) KiB"
row "  starting the program (no work)" "$start_ms" "exit $(status 4)" "peak $(peak $start) KiB"
row "file step alone, whole process" "$files_ms" "exit $(status 3)" "peak $(peak $files) KiB"
if [ "$failed" -ne 0 ]; then
  echo "a command failed (exit status beside its time): its time means nothing" >&2
  exit 1
fi
savedata_ms=$(inside $scan)
steps_ms=$(inside $files)
row "  Savedata alone, timed in the process" "$savedata_ms" "" ""
row "  file step alone, timed in the process" "$steps_ms" "" ""
awk -v s="$scan_ms" -v d="$savedata_ms" -v f="$steps_ms" -v g="$grep_ms" 'BEGIN {
  printf "ratio to grep: whole process %.1f, Savedata %.1f, file step alone %.1f\n",
    s / g, d / g, f / g }'
echo "counted new messages: $($scan | awk '{ print $1 }')"
echo
echo "in-process steps (the page in memory, memory warm):"
"$bench" --benchmark_filter='BM_MemchrLines|BM_PageLines|BM_InboxScan|BM_SplitAndScan|BM_Savedata' --benchmark_min_time=1 \
  2>/dev/null | grep '^BM_'
