#!/usr/bin/env bash
# The check command with "Dial-up Internet Connection" and the first entry:
#   dialup_e2e.sh INBOXER DEMO_SERVICE PEERS_DIR
set -euo pipefail
inboxer=$1 demo_service=$2 peers=$3
state=$(mktemp -d /tmp/inboxer-dialup-e2e.XXXXXX)
pass=0 fail=0
ok() { pass=$((pass + 1)); echo "ok - $*"; }
bad() { fail=$((fail + 1)); echo "not ok - $*"; }
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill -TERM "$service_pid" 2>/dev/null || true
  "$peers/dbus-mock.sh" stop "$state/bus" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT

if ! command -v gdbus >/dev/null || ! command -v dbus-daemon >/dev/null; then
  echo "gdbus or dbus-daemon is missing: skipped (scripts/ensure-packages.sh test installs them)"
  exit 0
fi
nm() {  # OBJECT METHOD ARGS...
  local object=$1 method=$2
  shift 2
  gdbus call --address "$DBUS_SYSTEM_BUS_ADDRESS" --dest org.freedesktop.NetworkManager \
    --object-path "$object" --method "$method" "$@"
}
# A fresh NetworkManager with one mobile broadband profile, on this test's
# private bus, which alone stands for the system bus. Fresh for each case: the
# mock keeps a connection without a device active after its deactivation.
fresh_network_manager() {
  "$peers/dbus-mock.sh" stop "$state/bus" >/dev/null 2>&1 || true
  mkdir -p "$state/bus"
  eval "$("$peers/dbus-mock.sh" start "$state/bus")"
  eval "$("$peers/dbus-mock.sh" add networkmanager "$state/bus")"
  export DBUS_SYSTEM_BUS_ADDRESS
  nm /org/freedesktop/NetworkManager/Settings org.freedesktop.NetworkManager.Settings.AddConnection \
    "{'connection': {'id': <'Mobile broadband'>, 'type': <'gsm'>}}" >/dev/null
}
calls() { nm /org/freedesktop/NetworkManager org.freedesktop.DBus.Mock.GetCalls; }

coproc SERVICE { exec "$demo_service" --port 0 --arrival 0 2>"$state/service.log"; }
service_pid=$SERVICE_PID
read -r -t 10 line <&"${SERVICE[0]}" || { echo "the demo service did not start"; exit 1; }
port=${line##*:}

run_check() {  # NAME NOHANGUP LOGIN PASSWORD: a data directory with one account, checked once
  local dir="$state/$1"
  mkdir -p "$dir"
  printf '[Options]\r\nInternet=false\r\nRAS=1\r\nNoHangup=%s\r\nLoginHost=127.0.0.1:%s\r\n' \
    "$2" "$port" >"$dir/ROZAZAV.INI"
  "$inboxer" --dir "$dir" profiles add Account "$3" "$4"
  fresh_network_manager
  status=0
  "$inboxer" --dir "$dir" check >"$dir/out" 2>"$dir/err" || status=$?
}

# No new mail: up for the check, down after it.
run_check quiet false quiet secret4
grep -q $'^Account\t0\t' "$state/quiet/out" && ok "the account was checked through the connection" ||
  bad "no account checked: $(cat "$state/quiet/out" "$state/quiet/err")"
grep -q "'ActivateConnection'" <<<"$(calls)" && ok "the connection was brought up" ||
  bad "no activation: $(calls)"
grep -q "'DeactivateConnection'" <<<"$(calls)" && ok "and taken down after a check without new mail" ||
  bad "not deactivated: $(calls)"

# The same with "Don't Hang-up after checking": the connection stays.
run_check kept true quiet secret4
grep -q "'ActivateConnection'" <<<"$(calls)" && ! grep -q "'DeactivateConnection'" <<<"$(calls)" &&
  ok "Don't Hang-up keeps it" || bad "with NoHangup: $(calls)"

echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
