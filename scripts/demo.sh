#!/usr/bin/env bash
# ./run --demo: the program against the bundled demo web-mail service, with a
# fresh data directory of its own, so a demo never touches a real installation.
# With a display the program runs in the tray; without one it checks once on
# the terminal. The service and the directory go when the program ends.
#   scripts/demo.sh BUILD_DIR [inboxer arguments]
set -euo pipefail
build=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/inboxer-demo-XXXXXX")
service_pid="" program=""
cleanup() {
  if [ -n "$program" ]; then kill -TERM "$program" 2>/dev/null || true; fi
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# A free port, chosen by the service itself; new mail arrives every 90 seconds.
coproc SERVICE { exec "$build/tools/inboxer-demo-service" --port 0 --arrival 90 2>"$dir/service.log"; }
service_pid=$SERVICE_PID
if ! read -r -t 10 line <&"${SERVICE[0]}"; then
  echo "The demo service did not start: $(cat "$dir/service.log")" >&2
  exit 1
fi
port=${line##*:}

inboxer=("$build/app/inboxer" --dir "$dir")
printf '[Options]\r\nAutoCheck=true\r\nTime=1\r\nStartCheck=true\r\nLoginHost=127.0.0.1:%s\r\n' \
  "$port" >"$dir/ROZAZAV.INI"
"${inboxer[@]}" profiles add "Home" demo1 secret1
"${inboxer[@]}" profiles add "Work" demo2 secret2
"${inboxer[@]}" profiles add "Club" quiet secret4

echo "Demo service on 127.0.0.1:$port; data directory $dir (removed at the end)." >&2
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "check" ]; then
  echo "Inboxer is in the system tray: it checks now and every minute; click its icon" \
    "for the menu, double-click it to see new mail. \" Exit Inboxer\" or Ctrl+C ends the demo." >&2
  # In the background, so that a TERM or Ctrl+C given to this script reaches it.
  "${inboxer[@]}" "$@" &
  program=$!
  trap 'kill -TERM "$program" 2>/dev/null || true' TERM INT HUP
  status=0
  while kill -0 "$program" 2>/dev/null; do
    wait "$program" && status=0 || status=$?
  done
  program=""
  exit "$status"
fi

echo "No display: checking once on the terminal. Each line: account, new messages, status." >&2
status=0
"${inboxer[@]}" check || status=$?
echo >&2
echo "The message header report of Home (HTML; the new-mail window shows it), as text:" >&2
# One table row a line, cells between bars.
tr -d '\r\n' <"$dir/Home" | sed -e 's/<tr[^>]*>/\n/g' -e 's/<\/td>/ |/g' -e 's/<[^>]*>//g' |
  sed -e 's/&amp;/\&/g' -e 's/  */ /g' -e 's/^ //' -e 's/ |$//' >&2
echo >&2
exit "$status"
