#!/usr/bin/env bash
# Scans and reports a 20 MB inbox page of 100 000 message rows, and times it
# against grep counting the summary line of the same file in the same run:
# both times, their ratio and the peak memory of each. For scale it also times
# one copy of the page (writing the report moves the page's bytes three times:
# the raw page out, back in, and the report out) and the in-process steps.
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

scan="$bench report $page $work/data/"
grep_cmd="grep -c -F messages, $page"
copy="cp $page $work/data/copy"
# grep stops at the first match when its output is /dev/null: give it a pipe.
hyperfine -N --output=pipe --warmup 3 --runs 30 --export-csv "$work/times.csv" \
  "$grep_cmd" "$scan" "$copy" >/dev/null 2>&1
# The median of each command, in milliseconds.
ms() { awk -F, -v row="$1" 'NR == row + 1 { printf "%.1f", $4 * 1000 }' "$work/times.csv"; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

grep_ms=$(ms 1)
scan_ms=$(ms 2)
copy_ms=$(ms 3)
printf '%-34s %8s ms  peak %7s KiB\n' "grep -c -F \"messages,\"" "$grep_ms" "$(peak $grep_cmd)"
printf '%-34s %8s ms  peak %7s KiB\n' "scan and report (Savedata)" "$scan_ms" "$(peak $scan)"
printf '%-34s %8s ms\n' "one copy of the page (cp)" "$copy_ms"
awk -v s="$scan_ms" -v g="$grep_ms" 'BEGIN { printf "ratio scan / grep: %.1f\n", s / g }'
echo "counted new messages: $($scan)"
echo
echo "in-process steps (the page in memory, no files):"
"$bench" --benchmark_filter='BM_PageLines|BM_InboxScan' --benchmark_min_time=1 2>/dev/null |
  grep '^BM_'
