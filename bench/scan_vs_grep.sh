#!/usr/bin/env bash
# Scans and reports a 20 MB inbox page of 100 000 message rows, and times it
# against grep counting the summary line of the same file in the same run:
# both times, their ratio and the peak memory of each. Beside the whole
# process it gives Savedata's own time (the clock read inside the process),
# what starting the program costs, and the file steps alone (writing the page,
# reading it back and writing a report of its size) that Savedata must take
# whatever its scan costs. Last come the in-process steps, memory warm.
#
#   bench/scan_vs_grep.sh [BUILD_DIR]      (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
for tool in hyperfine /usr/bin/time; do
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
hyperfine -N --output=pipe --warmup 3 --runs 30 --prepare sync --export-csv "$work/times.csv" \
  "$grep_cmd" "$scan" "$files" "$start" >/dev/null 2>&1
# The median of each command, in milliseconds.
ms() { awk -F, -v row="$1" 'NR == row + 1 { printf "%.1f", $4 * 1000 }' "$work/times.csv"; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
# The median of what the process measured itself, over 15 runs.
inside() {
  for _ in $(seq 15); do sync && "$@" | awk '{ print $NF }'; done |
    sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] }'
}

grep_ms=$(ms 1)
scan_ms=$(ms 2)
files_ms=$(ms 3)
start_ms=$(ms 4)
savedata_ms=$(inside $scan)
steps_ms=$(inside $files)
row() { printf '%-44s %8s ms  %s\n' "$@"; }
row "grep -c -F \"messages,\"" "$grep_ms" "peak $(peak $grep_cmd) KiB"
row "scan and report, whole process" "$scan_ms" "peak $(peak $scan) KiB"
row "  Savedata alone, timed in the process" "$savedata_ms" ""
row "  starting the program (no work)" "$start_ms" "peak $(peak $start) KiB"
row "file steps alone, whole process" "$files_ms" "peak $(peak $files) KiB"
row "  file steps alone, timed in the process" "$steps_ms" ""
awk -v s="$scan_ms" -v d="$savedata_ms" -v f="$steps_ms" -v g="$grep_ms" 'BEGIN {
  printf "ratio to grep: whole process %.1f, Savedata %.1f, file steps alone %.1f\n",
    s / g, d / g, f / g }'
echo "counted new messages: $($scan | awk '{ print $1 }')"
echo
echo "in-process steps (the page in memory, memory warm):"
"$bench" --benchmark_filter='BM_PageLines|BM_InboxScan|BM_Savedata' --benchmark_min_time=1 \
  2>/dev/null | grep '^BM_'
