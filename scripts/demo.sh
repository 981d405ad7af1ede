#!/usr/bin/env bash
# ./run --demo: the program against the bundled demo web-mail service, with a
# fresh data directory of its own, so a demo never touches a real installation.
# With a display the program runs in the tray; without one it checks once on
# the terminal.
set -euo pipefail
build=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/inboxer-demo-XXXXXX")
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# A free port, chosen by the service itself; new mail arrives every 90 seconds.
coproc SERVICE { exec "$build/tools/inboxer-demo-service" --port 0 --arrival 90 2>"$dir/service.log"; }
service_pid=$SERVICE_PID
read -r -t 10 line <&"${SERVICE[0]}" || { echo "The demo service did not start." >&2; exit 1; }
port=${line##*:}

inboxer=("$build/app/inboxer" --dir "$dir")
printf '[Options]\r\nAutoCheck=true\r\nTime=1\r\nStartCheck=true\r\nLoginHost=127.0.0.1:%s\r\n' \
  "$port" >"$dir/ROZAZAV.INI"
"${inboxer[@]}" profiles add "Home" demo1 secret1
"${inboxer[@]}" profiles add "Work" demo2 secret2
"${inboxer[@]}" profiles add "Club" quiet secret4

echo "Demo service on 127.0.0.1:$port; data directory $dir" >&2
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "check" ]; then
  echo "Inboxer is in the system tray: right-click or click its icon for the menu." >&2
  "${inboxer[@]}" "$@"
else
  echo "No display: checking once on the terminal." >&2
  status=0
  "${inboxer[@]}" check || status=$?
  echo
  echo "Reports written:"
  for f in Home Work Club; do
    [ -f "$dir/$f" ] && echo "  $dir/$f ($(wc -c <"$dir/$f") bytes)"
  done
  exit "$status"
fi
