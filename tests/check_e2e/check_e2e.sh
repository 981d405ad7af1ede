#!/usr/bin/env bash
# End to end: the real program against the demo web-mail service.
#   check_e2e.sh INBOXER DEMO_SERVICE PEERS_DIR EXPECTED_DIR
# EXPECTED_DIR holds check.out and the reports, with PORT where the service's
# port goes. The tray part runs on a free X display.
set -euo pipefail
inboxer=$1 service=$2 peers=$3 expected=$4
# shellcheck source=tests/support/free_resources.sh
source "$(dirname "$0")/../support/free_resources.sh"
state=$(mktemp -d /tmp/inboxer-check-e2e.XXXXXX)
pass=0 fail=0
ok() { pass=$((pass + 1)); echo "ok - $*"; }
bad() { fail=$((fail + 1)); echo "not ok - $*"; }
service_pid="" program=""

cleanup() {
  [ -z "$program" ] || kill -KILL "$program" 2>/dev/null || true
  [ -z "$service_pid" ] || kill -TERM "$service_pid" 2>/dev/null || true
  "$peers/tray-host.sh" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER || true

# The service, with no mail arriving while the test runs.
coproc SERVICE { exec "$service" --port 0 --arrival 0 2>"$state/service.log"; }
service_pid=$SERVICE_PID
read -r -t 10 line <&"${SERVICE[0]}" || { echo "the demo service did not start"; exit 1; }
port=${line##*:}

# A data directory as a user makes it.
data=$state/data
mkdir -p "$data"
printf '[Options]\r\nStartCheck=true\r\nLoginHost=127.0.0.1:%s\r\n' "$port" >"$data/ROZAZAV.INI"
cp "$data/ROZAZAV.INI" "$state/settings.before"
add() { "$inboxer" --dir "$data" profiles add "$@"; }
add Home demo1 secret1
add Work demo2 secret2
add Club quiet secret4
add Wrong demo3 nope
add Off demo3 secret3 --off
add "Büro" demo3 secret3

# 1. check: one line per fetched account in the table's order, then the total.
rc=0
"$inboxer" --dir "$data" check >"$state/check.out" 2>"$state/check.err" || rc=$?
[ "$rc" = 0 ] && ok "check exits 0 when every enabled account was fetched" ||
  bad "check exited $rc: $(cat "$state/check.err")"
if diff -u "$expected/check.out" "$state/check.out"; then
  ok "check printed the expected accounts, counts, statuses and total"
else
  bad "check's output differs from $expected/check.out"
fi
[ ! -s "$state/check.err" ] && ok "nothing on standard error" || bad "stderr: $(cat "$state/check.err")"
# REPORT:FIXTURE (the fixtures keep ASCII names).
for pair in Home:Home Work:Work Club:Club Wrong:Wrong "Büro:Buero"; do
  report=${pair%%:*} fixture=$expected/${pair#*:}
  if sed "s/127\.0\.0\.1:$port/127.0.0.1:PORT/g" "$data/$report" | cmp -s - "$fixture"; then
    ok "the report $report is as expected"
  else
    bad "the report $report differs from $fixture"
    sed "s/127\.0\.0\.1:$port/127.0.0.1:PORT/g" "$data/$report" | diff -u "$fixture" - | head -20
  fi
done
[ ! -e "$data/Off" ] && ok "the account that is off is neither asked nor reported" || bad "Off has a report"
[ "$(grep -c "sign-in" "$state/service.log")" = 5 ] && ok "the service saw five sign-ins" ||
  bad "sign-ins: $(cat "$state/service.log")"
cmp -s "$state/settings.before" "$data/ROZAZAV.INI" && ok "the settings file was not rewritten" ||
  bad "check rewrote the settings file"

# 2. A new directory: the settings file and the table are made, nothing is checked.
mkdir "$state/fresh"
rc=0
"$inboxer" --dir "$state/fresh" check >"$state/fresh.out" 2>"$state/fresh.err" || rc=$?
[ "$rc" = 1 ] && [ "$(cat "$state/fresh.out")" = "$(printf 'total\t0')" ] &&
  grep -q "no accounts" "$state/fresh.err" && ok "no accounts: total 0, status 1, and why" ||
  bad "fresh directory: status $rc, $(cat "$state/fresh.out" "$state/fresh.err")"
[ -f "$state/fresh/ROZAZAV.INI" ] && [ -f "$state/fresh/inboxer.DBF" ] &&
  ok "the settings file and the table were created" || bad "no settings file or table made"
rc=0
"$inboxer" --dir "$data" check now >/dev/null 2>"$state/usage.err" || rc=$?
[ "$rc" = 2 ] && grep -q "Usage: inboxer \[--dir DIR\] check" "$state/usage.err" &&
  ok "an argument is a usage error (status 2)" || bad "check now: status $rc"

# 3. The tray program on a display with a tray host: the start-up check ends in
# the new-mail display, whose hint says how many and when.
host=$(start_tray_host "$peers" "$state") || { echo "the tray host did not start"; exit 1; }
eval "$host"
export DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR
INBOXER_TRACE_SHELL=1 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  "$inboxer" --dir "$data" >"$state/tray.out" 2>"$state/tray.err" &
program=$!
hint=""
for _ in $(seq 200); do
  hint=$(grep -o 'tip=Double click to view .*' "$state/tray.err" | head -n 1 || true)
  [ -n "$hint" ] && break
  sleep 0.1
done
if [[ $hint =~ ^tip=Double\ click\ to\ view\ 16\ new\ mail\ at\ [0-9]{1,2}:[0-9]{2}:[0-9]{2} ]]; then
  ok "the tray hint reads '${hint#tip=}'"
else
  bad "no new-mail hint: $(tail -n 5 "$state/tray.err")"
fi
grep -q 'tip=Checking Work' "$state/tray.err" && ok "the hint named each account while checking" ||
  bad "no 'Checking' hint"
grep -q 'icon=:/icons/HOTICON' "$state/tray.err" && grep -q 'icon=:/icons/PICON' "$state/tray.err" &&
  ok "the icon alternates the new-mail image and the 10-or-more image" || bad "no new-mail images"
kill -TERM "$program"
rc=0
wait "$program" || rc=$?
program=""
[ "$rc" = 0 ] && ok "the program ended with status 0" || bad "the program exited $rc"

# 4. The service gone: each account's request is refused, the others still go on.
kill -TERM "$service_pid"
wait "$service_pid" 2>/dev/null || true
service_pid=""
rc=0
"$inboxer" --dir "$data" check >"$state/down.out" 2>"$state/down.err" || rc=$?
[ "$rc" = 1 ] && [ "$(grep -c '^Error : \[10061\] Connection refused$' "$state/down.err")" = 5 ] &&
  [ "$(cat "$state/down.out")" = "$(printf 'total\t0')" ] &&
  ok "a refusing service: five messages, no rows, status 1" ||
  bad "refused: status $rc, $(cat "$state/down.out" "$state/down.err")"
cmp -s "$expected/Home" <(sed "s/127\.0\.0\.1:$port/127.0.0.1:PORT/g" "$data/Home") &&
  ok "a failed fetch keeps the last report" || bad "the report of Home changed"

echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
