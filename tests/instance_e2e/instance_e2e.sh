#!/usr/bin/env bash
# Copies of the program on one user's runtime directory, each with its own data
# directory, on the offscreen platform (the shell's calls are traced on
# standard error, so a test sees whether a copy put its icon in the tray):
#   instance_e2e.sh INBOXER
set -euo pipefail
inboxer=$(readlink -f "$1")
state=$(mktemp -d /tmp/inboxer-instance-e2e.XXXXXX)
mkdir -p "$state/xdg" "$state/bin"
chmod 700 "$state/xdg"
pass=0 fail=0
ok() { pass=$((pass + 1)); echo "ok - $*"; }
bad() { fail=$((fail + 1)); echo "not ok - $*"; }
pids=()

cleanup() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$state/xdg" INBOXER_TRACE_SHELL=1
unset DBUS_SESSION_BUS_ADDRESS || true

alive() { kill -0 "$1" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
wait_for() {  # SECONDS COMMAND...: until the command succeeds
  local limit=$(($1 * 10))
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
in_tray() { grep -q 'NIM_ADD' "$1" 2>/dev/null; }
# start NAME PROGRAM: runs a copy in the background; its pid in $started.
start() {
  mkdir -p "$state/$1"
  "$2" --dir "$state/$1" >"$state/$1.out" 2>"$state/$1.err" &
  started=$!
  pids+=("$started")
}
stop() {  # PID: ends it as the session's end does; its status in rc
  rc=0
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" || rc=$?
}

# 1. A runs; B, on another data directory, ends with 0 and never reaches the tray.
start a "$inboxer"
a=$started
wait_for 60 in_tray "$state/a.err" && ok "A put its icon in the tray" || bad "A: $(cat "$state/a.err")"
rc=0
mkdir -p "$state/b"
"$inboxer" --dir "$state/b" 2>"$state/b.err" || rc=$?
[ "$rc" = 0 ] && ok "B ended with status 0" || bad "B ended with status $rc: $(cat "$state/b.err")"
in_tray "$state/b.err" && bad "B added a tray icon" || ok "B added no tray icon"
[ -s "$state/b.err" ] && bad "B said: $(cat "$state/b.err")" || ok "B said nothing"
alive "$a" && ok "A runs on" || bad "A ended"

# 2. After kill -9 of A the next copy runs.
kill -KILL "$a"
wait "$a" 2>/dev/null || true
start c "$inboxer"
c=$started
wait_for 60 in_tray "$state/c.err" && alive "$c" && ok "after kill -9 of A, C runs" ||
  bad "C after A's kill: $(cat "$state/c.err")"

# 3. Another file name, a copy or a link of the program, is a program of its own.
cp "$inboxer" "$state/bin/inboxer-copy"
ln -s "$inboxer" "$state/bin/inboxer-link"
start copy "$state/bin/inboxer-copy"
copy=$started
start link "$state/bin/inboxer-link"
link=$started
wait_for 60 in_tray "$state/copy.err" && wait_for 60 in_tray "$state/link.err" &&
  alive "$copy" && alive "$link" && alive "$c" &&
  ok "a copy and a link under other names run beside it" ||
  bad "other names: $(cat "$state/copy.err" "$state/link.err")"
for p in "$c" "$copy" "$link"; do
  stop "$p"
  [ "$rc" = 0 ] || bad "a copy ended with status $rc"
done

# 4. Twenty started at once: one stays, the others end with 0 and no icon.
many=()
for i in $(seq 20); do
  start "many$i" "$inboxer"
  many+=("$started")
done
count_alive() {
  local n=0 p
  for p in "${many[@]}"; do alive "$p" && n=$((n + 1)); done
  echo "$n"
}
one_left() { [ "$(count_alive)" = 1 ]; }
wait_for 120 one_left && ok "of 20 copies started at once, one runs" ||
  bad "$(count_alive) of 20 copies run"
statuses="" icons=0 keeper=""
for i in $(seq 20); do
  p=${many[$((i - 1))]}
  if alive "$p"; then
    keeper=$i
    continue
  fi
  rc=0
  wait "$p" || rc=$?
  [ "$rc" = 0 ] || statuses+=" $rc"
  in_tray "$state/many$i.err" && icons=$((icons + 1))
done
[ -z "$statuses" ] && ok "the other 19 ended with status 0" || bad "exit statuses:$statuses"
[ "$icons" = 0 ] && ok "none of them added a tray icon" || bad "$icons of them added one"
[ -n "$keeper" ] && wait_for 60 in_tray "$state/many$keeper.err" &&
  ok "the one that runs is in the tray" || bad "the one left is not in the tray"
[ -n "$keeper" ] && stop "${many[$((keeper - 1))]}"

# 5. Without a lock to take, the program runs and says so once.
XDG_RUNTIME_DIR="$state/missing" start nolock "$inboxer"
nolock=$started
if wait_for 60 in_tray "$state/nolock.err" && alive "$nolock"; then
  ok "without a runtime directory the program runs"
else
  bad "without a runtime directory: $(cat "$state/nolock.err")"
fi
n=$(grep -c 'running without the single-instance guard' "$state/nolock.err" || true)
[ "$n" = 1 ] && ok "and says so once" || bad "it said so $n times"
stop "$nolock"

echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
