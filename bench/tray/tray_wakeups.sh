#!/usr/bin/env bash
# Wake-ups per minute of the tray program in its three displays: the idle image,
# the new-mail display and the no-mail display. A wake-up is a voluntary context
# switch (the process went to sleep and was woken), summed over all its threads
# from /proc/PID/task/*/status.
#   bench/tray/tray_wakeups.sh [SECONDS]   (default 60 per display)
#   INBOXER_WAKEUP_MODES="newmail" ...     only the displays named
# Builds build-bench/ (release, benchmarks on) and runs on a headless X display
# with a tray host, so the icon really docks.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINBOXER_TESTS=OFF \
  -DINBOXER_BENCH=ON >/dev/null
cmake --build "$build" --target tray_display -j2 >/dev/null
program=$PWD/$build/bench/tray/tray_display
peers=${INBOXER_PEERS_DIR:-$PWD/../shared/peers}
# shellcheck source=tests/support/free_resources.sh
source tests/support/free_resources.sh
state=$(mktemp -d /tmp/inboxer-wakeups.XXXXXX)
trap '"$peers/tray-host.sh" stop "$state" >/dev/null 2>&1 || true; rm -rf "$state"' EXIT
host=$(start_tray_host "$peers" "$state") || { echo "the tray host did not start" >&2; exit 1; }
set -a
eval "$host"
set +a
unset DBUS_SESSION_BUS_ADDRESS || true

switches() {  # PID: voluntary context switches of all its threads
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'
}
cpu_ticks() {  # PID: user + system clock ticks
  awk '{print $14 + $15}' /proc/"$1"/stat
}

printf '%-10s %12s %10s %8s\n' display wakeups/min cpu-ms/min threads
for mode in ${INBOXER_WAKEUP_MODES:-idle newmail nomail}; do
  "$program" "$mode" >/dev/null 2>"$state/$mode.err" &
  pid=$!
  sleep 4  # start-up, the start-up step and the notification step are over
  s0=$(switches "$pid")
  c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  s1=$(switches "$pid")
  c1=$(cpu_ticks "$pid")
  threads=$(ls /proc/"$pid"/task | wc -l)
  kill -TERM "$pid"
  wait "$pid" || true
  hz=$(getconf CLK_TCK)
  awk -v m="$mode" -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t="$seconds" -v hz="$hz" -v th="$threads" \
    'BEGIN {printf "%-10s %12.1f %10.1f %8d\n", m, s * 60 / t, c * 1000 / hz * 60 / t, th}'
done
